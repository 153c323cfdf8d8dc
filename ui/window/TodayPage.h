#pragma once
#include <cstdint>
#include <vector>

#include <QWidget>

#include "app/ClipParts.h"
#include "ui/window/PageKit.h"

class QLabel;

namespace mulvo {
class KeyBook;
}

namespace mulvo::kit {
class ClipList;
class PillButton;
} // namespace mulvo::kit

namespace mulvo::window {

class EmptyNote;

// The first page: the date, a greeting with the count of secrets hushed
// today, today's hushed copies, the keys in use too long, and up to six of
// today's other copies with a way to the Clipboard page for the rest. Read
// again from the history at each change of it; "today" is the day of the
// model's clock in the local zone at that moment.
class TodayPage final : public QWidget {
public:
    static constexpr std::size_t othersShown = 6;

    // A piece of the headline; only the count is in the accent colour.
    struct Piece {
        QString text;
        bool accent = false;

        bool operator==(const Piece&) const = default;
    };
    // The greeting for `hour` and its second line, for `hushed` secrets
    // among `copies` copies today.
    static std::vector<Piece> headline(std::int64_t hushed, std::int64_t copies, int hour);

    TodayPage(ClipParts parts, KeyBook& keys, const PageKit& kit, QWidget* parent = nullptr);

    // Reads the history and the clock again.
    void refresh();

    kit::ClipList* hushedList() const { return hushed_; }
    kit::ClipList* othersList() const { return others_; }
    kit::PillButton* allButton() const { return all_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showHeadline();

    ClipParts parts_;
    QLabel* date_;
    QLabel* headline_;
    std::vector<Piece> pieces_;
    QWidget* emptySlot_;
    EmptyNote* empty_ = nullptr;
    QWidget* hushedSection_;
    kit::ClipList* hushed_;
    QWidget* othersSection_;
    kit::ClipList* others_;
    kit::PillButton* all_;
};

} // namespace mulvo::window
