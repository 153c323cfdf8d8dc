/*
 * Runs each submitted snapshot on the serial writer thread and encodes it as the JSON list
 * straight into SealedFile::save. It records the highest generation handled, so that a later,
 * older snapshot is skipped.
 */
#include "store/HistoryWriter.h"

#include "platform/LogSink.h"
#include "store/ClipJson.h"
#include "store/SealedFile.h"

namespace mulvo {

HistoryWriter::HistoryWriter(std::filesystem::path file, const SealKey& key, StorePolicy policy)
    : key_(key),
      file_(std::move(file), policy, "history") {}

void HistoryWriter::submit(std::vector<Clip> snapshot, std::uint64_t generation) {
    thread_.submit([this, clips = std::move(snapshot), generation] { handle(clips, generation); });
}

void HistoryWriter::handle(const std::vector<Clip>& clips, std::uint64_t generation) {
    if (written_ >= generation) return;
    if (!file_.prepareSave()) {
        // The snapshot counts as handled even though nothing is encoded or written.
        written_ = generation;
        return;
    }
    const auto encode = [&](const SealedFile::Sink& sink) { ClipJson::encodeList(clips, sink); };
    switch (SealedFile::save(file_.path(), key_, encode)) {
    // Returns before written_ moves, whereas a failed write still counts the generation as
    // handled.
    case SealedFile::Saved::notSealed: Log::appError("The history couldn't be sealed; this save was dropped"); return;
    case SealedFile::Saved::notWritten: Log::appError("The history couldn't be written to its file"); break;
    case SealedFile::Saved::yes: break;
    }
    written_ = generation;
}

} // namespace mulvo
