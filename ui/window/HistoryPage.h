#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/ClipParts.h"
#include "store/Clip.h"
#include "ui/window/HistoryFilter.h"
#include "ui/window/PageKit.h"

class QVBoxLayout;

namespace mulvo::kit {
class ClipList;
class GroupLabel;
class PaperField;
class PillButton;
class SearchCache;
class Segmented;
} // namespace mulvo::kit

namespace mulvo::window {

class EmptyNote;
class ModalLayer;
class PageTitle;

// The whole history: a search that never looks inside a hushed secret, a
// filter by kind, the matching copies grouped by day, newest first, 150 at
// first and 300 more per "Show more", and forgetting every unpinned copy.
// Its state lasts while it is shown; the page switch makes it afresh.
class HistoryPage final : public QWidget {
public:
    static constexpr std::size_t firstShown = 150;
    static constexpr std::size_t moreStep = 300;
    static constexpr int searchWidth = 320;
    static constexpr int confirmMs = 180;

    HistoryPage(ClipParts parts, const PageKit& kit, QWidget* parent = nullptr);
    ~HistoryPage() override;

    // The search's words: lower-cased, split at spaces only, none empty.
    static std::vector<std::string> words(const QString& search);

    void setSearch(const QString& search);
    void setFilter(HistoryFilter filter);
    void showMore();
    void setConfirmClear(bool shown);
    // Forgets every unpinned copy and closes the dialog.
    void forgetAll();

    const QString& search() const { return search_; }
    HistoryFilter filter() const { return filter_; }
    std::size_t shown() const { return shown_; }
    bool confirmClear() const { return confirmClear_; }
    const std::vector<const Clip*>& results() const { return results_; }

    // What the page shows, for tests and the keyboard.
    QString kicker() const;
    kit::PaperField* searchField() const { return field_; }
    kit::Segmented* filterControl() const { return filters_; }
    kit::PillButton* forgetButton() const { return forget_; }
    kit::PillButton* moreButton() const { return more_; }
    kit::PillButton* keepButton() const { return keep_; }
    kit::PillButton* forgetThemButton() const { return forgetThem_; }
    ModalLayer* dialog() const { return dialog_; }
    EmptyNote* emptyNote() const { return empty_; }
    // The day blocks in use: their headings and lists, in order.
    std::size_t groupCount() const { return groupsUsed_; }
    QString groupHeading(std::size_t group) const;
    kit::ClipList* groupList(std::size_t group) const;

private:
    struct Block;

    void refresh();
    void select();
    void showGroups();
    Block& block(std::size_t index);

    ClipParts parts_;
    PageKit kit_;
    std::unique_ptr<kit::SearchCache> cache_;
    QString search_;
    HistoryFilter filter_;
    bool confirmClear_ = false;
    std::size_t shown_ = firstShown;
    std::vector<const Clip*> results_;

    QWidget* titleSlot_;
    PageTitle* title_ = nullptr;
    QString kicker_;
    kit::PillButton* forget_;
    kit::PaperField* field_;
    kit::Segmented* filters_;
    QWidget* emptySlot_;
    EmptyNote* empty_ = nullptr;
    QVBoxLayout* groups_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t groupsUsed_ = 0;
    kit::PillButton* more_;
    ModalLayer* dialog_;
    kit::PillButton* keep_;
    kit::PillButton* forgetThem_;
};

} // namespace mulvo::window
