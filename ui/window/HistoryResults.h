#pragma once
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include "shellguard/HistoryFinding.h"

class QLabel;

namespace mulvo::kit {
class Card;
class PillButton;
} // namespace mulvo::kit

namespace mulvo::window {

class EmptyNote;
class FindingRow;

// What a scan found, as the Terminals page shows it: a card per file with
// findings, a row per finding, and under them how many are picked with the
// button that asks to remove them; "No secrets found." when there are none;
// then the files left unread. Every finding is shown, without paging.
class HistoryResults final : public QWidget {
public:
    struct Actions {
        std::function<void(const std::string& id)> pick; // a row was ticked or unticked
        std::function<void()> remove;                    // "Remove … from history…"
    };

    // `home` shortens the paths; `now` words the entries' days.
    HistoryResults(const std::vector<HistoryFileReport>& reports, const std::set<std::string>& picked,
                   const std::filesystem::path& home, Date now, Actions actions, QWidget* parent = nullptr);

    // Shows `picked` in the rows and the footer.
    void setPicked(const std::set<std::string>& picked);

    const std::vector<kit::Card*>& cards() const { return cards_; }
    const std::vector<FindingRow*>& rows() const { return rows_; }
    // Null when nothing was found.
    QLabel* pickedLine() const { return pickedLine_; }
    kit::PillButton* removeButton() const { return remove_; }
    // Null when something was found.
    EmptyNote* emptyNote() const { return empty_; }
    // Null when every file was read.
    QLabel* leftAloneLine() const { return leftAlone_; }

private:
    kit::Card* card(const HistoryFileReport& report, const std::set<std::string>& picked, Date now);

    std::filesystem::path home_;
    Actions actions_;
    std::size_t total_ = 0;
    std::vector<kit::Card*> cards_;
    std::vector<FindingRow*> rows_;
    QLabel* pickedLine_ = nullptr;
    kit::PillButton* remove_ = nullptr;
    EmptyNote* empty_ = nullptr;
    QLabel* leftAlone_ = nullptr;
};

} // namespace mulvo::window
