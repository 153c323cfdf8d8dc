#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "store/Clip.h"
#include "ui/kit/SearchCache.h"

namespace mulvo {

class ClipLog;
class Watcher;

// The picker's state: the text of its search field, the selected copy and a
// count of openings, with the search that turns the history into the listed
// results. The selection is a clip, not a place: when the history changes
// under an open picker (a pin, a new copy, a deletion) the same clip stays
// selected, wherever it moves; when it leaves the results the clip now at its
// former place, or the last, takes over. Main thread only.
class PickerModel final : public QObject {
    Q_OBJECT

public:
    // The log and watcher outlive the model.
    PickerModel(const ClipLog& log, Watcher& watcher, QObject* parent = nullptr);

    const std::string& query() const { return query_; }
    // An edit of the query lists its results and selects the first.
    void setQuery(std::string query);
    std::optional<Uuid> selected() const { return selected_; }
    int opened() const { return opened_; }

    // The words of a query: lower-cased in full, split at U+0020 alone,
    // canonically decomposed.
    static std::vector<std::string> words(std::string_view query);
    // The clips that hold every word of the query in their searchable text,
    // in history order; with no word, the pinned clips first, each group
    // newest first. The pointers are into `clips`.
    std::vector<const Clip*> results(const std::vector<Clip>& clips);

    // The results over the history now.
    const std::vector<const Clip*>& listed();
    // Where the selected clip stands in listed(); absent with no selection.
    std::optional<std::size_t> selectedIndex();
    const Clip* selectedClip();

    // An empty query with the first result selected, as an opening leaves it.
    void reset();
    // An opening: reset(), and opened() one up.
    void open();
    void select(const Uuid& id);
    // The neighbour of the selected clip, staying at either end; the first
    // result when none is selected.
    void moveDown() { move(1); }
    void moveUp() { move(-1); }

Q_SIGNALS:
    void queryChanged();
    void selectedChanged();
    void openedChanged();
    // The listed results may differ: the history or the query changed.
    void listedChanged();

private:
    void historyChanged();
    // With `settle`, a selected clip that left the results gives way.
    void relist(bool settle = true);
    void setSelected(std::optional<Uuid> id);
    void move(int step);

    const ClipLog& log_;
    kit::SearchCache cache_;
    std::string query_;
    std::optional<Uuid> selected_;
    // The selected clip's last known place in the results.
    std::size_t place_ = 0;
    int opened_ = 0;
    std::vector<const Clip*> listed_;
    // The history changed since listed_ was made; it is made again when read,
    // so a closed picker does not search at every copy.
    bool stale_ = true;
};

} // namespace mulvo
