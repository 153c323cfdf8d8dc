/*
 * Holds the picker's query and selection and turns the clip log into the listed results. The
 * listing is rebuilt lazily: a watcher revision only marks it stale, and listed() rebuilds it on
 * the next read. A query edit or a reset rebuilds it at once and selects the first result. The
 * selection is a clip id whose index is found by searching listed(); that search also records
 * place_, so a selection that vanishes can fall back to the clip at the same place.
 */
#include "ui/menubar/PickerModel.h"

#include <algorithm>

#include "base/Unicode.h"
#include "store/ClipLog.h"
#include "watch/Watcher.h"

namespace mulvo {

PickerModel::PickerModel(const ClipLog& log, Watcher& watcher, QObject* parent)
    : QObject(parent),
      log_(log),
      cache_(watcher) {
    // After the cache's own handler, which drops the old texts.
    connect(&watcher, &Watcher::revisionChanged, this, &PickerModel::historyChanged);
}

std::vector<std::string> PickerModel::words(std::string_view query) {
    const std::string lower = Unicode::lower(query);
    std::vector<std::string> words;
    std::size_t start = 0;
    // Splits at each space and skips the empty pieces left by leading, trailing or doubled spaces:
    // " Foo  bar" gives "foo" and "bar". When no space is left, find returns npos, end becomes the
    // size, the last piece is taken and start passes the end.
    while (start <= lower.size()) {
        const std::size_t end = std::min(lower.find(' ', start), lower.size());
        if (end > start) words.push_back(kit::SearchCache::nfd(std::string_view(lower).substr(start, end - start)));
        start = end + 1;
    }
    return words;
}

std::vector<const Clip*> PickerModel::results(const std::vector<Clip>& clips) {
    const std::vector<std::string> needles = words(query_);
    std::vector<const Clip*> found;
    // With no words the listing keeps log order within the pinned group and within the rest, using
    // two passes over the log.
    if (needles.empty()) {
        for (const Clip& clip : clips)
            if (clip.pinned) found.push_back(&clip);
        for (const Clip& clip : clips)
            if (!clip.pinned) found.push_back(&clip);
        return found;
    }
    for (const Clip& clip : clips) {
        const std::string_view text = cache_.decomposed(clip);
        // A clip matches when every word occurs somewhere in its cached decomposed text, in any
        // order.
        if (std::all_of(needles.begin(), needles.end(),
                        [text](const std::string& word) { return text.find(word) != std::string_view::npos; }))
            found.push_back(&clip);
    }
    return found;
}

const std::vector<const Clip*>& PickerModel::listed() {
    if (stale_) relist();
    return listed_;
}

void PickerModel::relist(bool settle) {
    listed_ = results(log_.clips());
    // The flag is cleared before selectedIndex runs, so the listed() call inside it does not
    // rebuild again.
    stale_ = false;
    if (!settle || selectedIndex()) return;
    // The selected clip left the results: the one now at its place, or the last.
    setSelected(listed_.empty() ? std::nullopt : std::optional(listed_[std::min(place_, listed_.size() - 1)]->id));
}

std::optional<std::size_t> PickerModel::selectedIndex() {
    const std::vector<const Clip*>& clips = listed();
    if (!selected_) return std::nullopt;
    const auto at =
        std::find_if(clips.begin(), clips.end(), [this](const Clip* clip) { return clip->id == *selected_; });
    if (at == clips.end()) return std::nullopt;
    // Every successful lookup refreshes place_, which the fallback in relist depends on.
    place_ = static_cast<std::size_t>(at - clips.begin());
    return place_;
}

const Clip* PickerModel::selectedClip() {
    const std::optional<std::size_t> index = selectedIndex();
    return index ? listed_[*index] : nullptr;
}

void PickerModel::setQuery(std::string query) {
    if (query == query_) return;
    query_ = std::move(query);
    Q_EMIT queryChanged();
    // relist runs without settling because the first result is selected explicitly just after.
    place_ = 0;
    relist(false);
    setSelected(listed_.empty() ? std::nullopt : std::optional(listed_.front()->id));
    Q_EMIT listedChanged();
}

void PickerModel::reset() {
    // When the query is already empty setQuery returns early, so the listing is rebuilt and the
    // selection reset here all the same.
    setQuery({});
    place_ = 0;
    relist(false);
    setSelected(listed_.empty() ? std::nullopt : std::optional(listed_.front()->id));
    Q_EMIT listedChanged();
}

void PickerModel::open() {
    reset();
    ++opened_;
    Q_EMIT openedChanged();
}

void PickerModel::select(const Uuid& id) { setSelected(id); }

void PickerModel::historyChanged() {
    stale_ = true;
    Q_EMIT listedChanged();
}

void PickerModel::setSelected(std::optional<Uuid> id) {
    // Selecting the same id again emits nothing.
    if (id == selected_) return;
    selected_ = id;
    // Called only to record place_ for the new selection.
    selectedIndex();
    Q_EMIT selectedChanged();
}

void PickerModel::move(int step) {
    const std::vector<const Clip*>& clips = listed();
    if (clips.empty()) return;
    const std::optional<std::size_t> index = selectedIndex();
    if (!index) {
        setSelected(clips.front()->id);
        return;
    }
    const auto last = static_cast<std::ptrdiff_t>(clips.size()) - 1;
    // Clamped at both ends: with 3 results, a step down from index 2 selects index 2 again, which
    // emits nothing.
    const auto next = std::clamp(static_cast<std::ptrdiff_t>(*index) + step, std::ptrdiff_t{0}, last);
    setSelected(clips[static_cast<std::size_t>(next)]->id);
}

} // namespace mulvo
