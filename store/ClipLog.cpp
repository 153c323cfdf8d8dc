/*
 * Holds the clip history newest first in memory and loads it at construction from the sealed file
 * through a piecewise ListDecoder. On save it hands a copy to HistoryWriter. add replaces an
 * earlier clip with the same content and then trims; expire and the remove calls prune. Every
 * change stays in memory until save submits a snapshot under a higher generation.
 */
#include "store/ClipLog.h"

#include "platform/LogSink.h"
#include "store/ClipJson.h"
#include "store/SealedFile.h"
#include "store/TextEquivalence.h"

#include <algorithm>
#include <limits>

namespace mulvo {

namespace {
// Images compare by their SharedBytes; other kinds compare by canonically equal text, and a clip
// without text never matches.
bool sameContent(const Clip& a, const Clip& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ClipKind::image) return a.image == b.image;
    return a.text && b.text && TextEquivalence::canonicallyEqual(*a.text, *b.text);
}

// A Keep without a period never expires, because no age exceeds infinity.
double periodSeconds(Keep keep) { return KeepPeriod::seconds(keep).value_or(std::numeric_limits<double>::infinity()); }
} // namespace

namespace {
// Decodes a history as its file is read in pieces.
class HistoryReader {
public:
    bool add(std::string_view piece) { return decoder_.add(piece); }
    bool complete() {
        decoded_ = decoder_.finish();
        return decoded_.has_value();
    }
    // The clips, when the file was read and authentic.
    std::optional<std::vector<Clip>> clips(bool read) {
        // A failed read and an incomplete array both give absent, which the constructor turns into
        // an empty history.
        if (!read || !decoded_) return std::nullopt;
        if (decoded_->dropped > 0)
            Log::appError("The history held " + std::to_string(decoded_->dropped) +
                          " unreadable record(s); they were left out");
        return std::move(decoded_->clips);
    }

private:
    ClipJson::ListDecoder decoder_;
    std::optional<ClipJson::DecodedList> decoded_;
};
} // namespace

ClipLog::ClipLog(std::filesystem::path file, const SealKey& key, StorePolicy policy)
    : file_(std::move(file)),
      writer_(file_, key, policy) {
    HistoryReader reader;
    const bool read = writer_.file().load(
        key, maxFileBytes, [&](std::string_view piece) { return reader.add(piece); },
        [&] { return reader.complete(); });
    clips_ = reader.clips(read).value_or(std::vector<Clip>{});
}

std::optional<std::vector<Clip>> ClipLog::read(const std::filesystem::path& file, const SealKey& key) {
    HistoryReader reader;
    const bool read =
        SealedFile::open(file, key, maxFileBytes, [&](std::string_view piece) { return reader.add(piece); }) ==
            SealedFile::Opened::yes &&
        reader.complete();
    return reader.clips(read);
}

std::optional<Clip> ClipLog::add(Clip clip) {
    if (clip.image && clip.image->size() > maxImageBytes) return std::nullopt;
    const auto earlier =
        std::find_if(clips_.begin(), clips_.end(), [&](const Clip& other) { return sameContent(other, clip); });
    if (earlier != clips_.end()) {
        // The new clip takes over the earlier clip's pin and paste count but keeps its own id and
        // date.
        clip.pinned = earlier->pinned;
        clip.pastes = earlier->pastes;
        clips_.erase(earlier);
    }
    clips_.insert(clips_.begin(), std::move(clip));
    trim();
    // trim never removes the front clip, so this is the clip just added.
    return clips_.front();
}

void ClipLog::trim() {
    if (clips_.size() <= maxItems) return;
    std::size_t surplus = clips_.size() - maxItems;
    const Uuid newest = clips_.front().id;
    std::vector<bool> goes(clips_.size(), false);
    // Walks from the oldest clip toward index 1 and marks unpinned clips until the surplus is
    // gone. With 2003 clips and the oldest one pinned, indices 2001, 2000 and 1999 go. Pinned
    // clips can leave the history above maxItems.
    for (std::size_t i = clips_.size(); i-- > 1 && surplus > 0;) {
        if (clips_[i].pinned || clips_[i].id == newest) continue;
        goes[i] = true;
        --surplus;
    }
    std::size_t index = 0;
    std::erase_if(clips_, [&](const Clip&) { return goes[index++]; });
}

std::size_t ClipLog::indexOf(const Uuid& id) const {
    const auto found = std::find_if(clips_.begin(), clips_.end(), [&](const Clip& clip) { return clip.id == id; });
    return static_cast<std::size_t>(found - clips_.begin());
}

const Clip* ClipLog::find(const Uuid& id) const {
    const std::size_t index = indexOf(id);
    return index < clips_.size() ? &clips_[index] : nullptr;
}

void ClipLog::update(const Uuid& id, const std::function<void(Clip&)>& change) {
    if (const std::size_t index = indexOf(id); index < clips_.size()) change(clips_[index]);
}

void ClipLog::remove(const Uuid& id) {
    std::erase_if(clips_, [&](const Clip& clip) { return clip.id == id; });
}

void ClipLog::removeAll(bool keepPinned) {
    std::erase_if(clips_, [&](const Clip& clip) { return !keepPinned || !clip.pinned; });
}

void ClipLog::expire(Keep keep, Keep keepSecrets, Date now) {
    const double ordinary = periodSeconds(keep);
    // Example: a keep without a period and a keepSecrets of one day give secrets one day and other
    // clips no limit.
    const double secret = std::min(ordinary, periodSeconds(keepSecrets));
    std::erase_if(clips_, [&](const Clip& clip) {
        if (clip.pinned) return false;
        // A clip dated after `now` has a negative age and stays.
        const double age = (now - clip.date).count();
        return age > (clip.isSecret() ? secret : ordinary);
    });
}

void ClipLog::save() {
    // Each save gets a higher generation, so the writer skips any snapshot older than one it has
    // already written.
    ++generation_;
    writer_.submit(clips_, generation_);
}

void ClipLog::flush() { writer_.flush(); }

} // namespace mulvo
