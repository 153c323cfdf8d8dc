#include "store/HistoryWriter.h"

#include "platform/LogSink.h"
#include "store/ClipJson.h"
#include "store/SealedFile.h"

namespace mulvo {

HistoryWriter::HistoryWriter(std::filesystem::path file, const SealKey& key, StorePolicy policy)
    : key_(key),
      file_(std::move(file), policy, "history"),
      thread_([this] { run(); }) {}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard guard(queueLock_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    thread_.join();
}

void HistoryWriter::submit(std::vector<Clip> snapshot, std::uint64_t generation) {
    {
        std::lock_guard guard(queueLock_);
        queue_.push_back({std::move(snapshot), generation});
    }
    queueChanged_.notify_all();
}

void HistoryWriter::flush() {
    std::unique_lock guard(queueLock_);
    queueChanged_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

void HistoryWriter::run() {
    std::unique_lock guard(queueLock_);
    for (;;) {
        queueChanged_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, and nothing left to write
        Task task = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        guard.unlock();
        handle(task);
        task.clips.clear(); // release the snapshot before flush() returns
        guard.lock();
        busy_ = false;
        queueChanged_.notify_all();
    }
}

void HistoryWriter::handle(const Task& task) {
    if (written_ >= task.generation) return;
    if (!file_.prepareSave()) {
        written_ = task.generation;
        return;
    }
    const auto encode = [&](const SealedFile::Sink& sink) { ClipJson::encodeList(task.clips, sink); };
    switch (SealedFile::save(file_.path(), key_, encode)) {
    case SealedFile::Saved::notSealed: Log::appError("The history couldn't be sealed; this save was dropped"); return;
    case SealedFile::Saved::notWritten: Log::appError("The history couldn't be written to its file"); break;
    case SealedFile::Saved::yes: break;
    }
    written_ = task.generation;
}

} // namespace mulvo
