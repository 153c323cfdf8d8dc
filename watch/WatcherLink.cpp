#include <unistd.h>

#include "store/ClipLog.h"
#include "watch/CorePboardLog.h"
#include "watch/Watcher.h"

namespace mulvo {

void Watcher::received(const PboardEvent& event, std::optional<pid_t> frontmostPID) {
    if (event.pid == ::getpid() || event.generation < 0) return;
    // Every listener names an owner change by the same stamp; the ledger and
    // the clipboard speak of change counts.
    const std::optional<std::int64_t> count = pasteboard_.countForStamp(static_cast<std::uint64_t>(event.generation));
    if (!count) return;
    if (event.kind == PboardEvent::Kind::wrote)
        writerReported(*count, event);
    else
        readerReported(*count, event, frontmostPID);
}

void Watcher::writerReported(std::int64_t count, const PboardEvent& event) {
    const AppRef writer = app(event.pid, event.process);
    ledger_.setWriter(count, writer);
    const std::optional<Uuid> clipID = ledger_.othersCopyAt(count);
    if (!clipID) return;
    std::optional<AppRef> renamed;
    log_.update(*clipID, [&writer, &renamed](Clip& clip) {
        // The program in front when the copy came is no writer of it: the
        // report names the one that was.
        const bool ownSource =
            clip.source && clip.source->bundleID == std::optional<std::string>(Workspace::ownBundleID);
        if (clip.source && !writer.bundleID && clip.source->bundleID && !ownSource)
            clip.source = within(clip.source->name, clip.source->bundleID, writer.name);
        else
            clip.source = writer;
        renamed = clip.source;
    });
    // The corner card names the writer too.
    if (renamed && hidden_ && hidden_->clipID == *clipID) {
        HiddenNotice notice = *hidden_;
        notice.source = renamed->name;
        setHidden(std::move(notice));
    }
    changed();
}

void Watcher::readerReported(std::int64_t count, const PboardEvent& event, std::optional<pid_t> frontmostPID) {
    // A name any program can take: the system's reader also runs the system's files.
    if (ClipboardReaders::isSystem(event.process) && workspace_.runsSystemCode(event.pid)) return;
    const std::optional<Uuid> clipID = ledger_.secretAt(count);
    if (!clipID) {
        holdEarlyRead(count, event, frontmostPID);
        return;
    }

    const Source reader = identify(event.pid, event.process);
    // The app the user works in pasted it; a clipboard manager never pastes,
    // even with a window of its own in front: it keeps.
    const bool manager = ClipboardReaders::isManager(reader.identity.value_or(AppIdentity{}), event.process);
    if (frontmostPID && *frontmostPID == event.pid && !manager) {
        if (hidden_ && hidden_->clipID == *clipID && wipesAfterPaste(*clipID) && pasteboard_.changeCount() == count)
            wipeLater(*clipID, wipeAfterReadDelay, count);
        return;
    }

    const bool kept = mayHaveKept(reader, event.flavor, count);
    const Date at = now();
    log_.update(*clipID, [&reader, kept, at](Clip& clip) {
        // One reading per app: any read of the data marks it, whichever came first.
        for (Clip::Reading& reading : clip.readers)
            if (reading.app == *reader.app) {
                reading.ignoredMarker = reading.ignoredMarker || kept;
                return;
            }
        clip.readers.push_back(Clip::Reading{*reader.app, at, kept});
    });
    changed();
}

void Watcher::holdEarlyRead(std::int64_t count, const PboardEvent& event, std::optional<pid_t> frontmostPID) {
    if (count < lastCount_ || ledger_.clipAt(count) || ledger_.isOwn(count)) return;
    if (earlyReads_.size() >= keptEarlyReads) earlyReads_.erase(earlyReads_.begin());
    earlyReads_.push_back({count, event.pid, event.process, event.flavor, frontmostPID});
}

void Watcher::replayEarlyReads(std::int64_t count) {
    std::vector<EarlyRead> due;
    std::erase_if(earlyReads_, [&](EarlyRead& read) {
        const std::int64_t at = read.count;
        if (at == count) due.push_back(std::move(read));
        // The poll never takes in a copy the clipboard has moved past.
        return at <= count || at < lastCount_;
    });
    for (const EarlyRead& read : due)
        readerReported(count, PboardEvent::read(count, read.pid, read.process, read.flavor), read.frontmostPID);
}

bool Watcher::mayHaveKept(const Source& reader, std::string_view flavor, std::int64_t count) const {
    if (const std::optional<bool> data = ClipboardReaders::readsData(flavor)) return *data;
    // The log names no type: a manager known to honour the marker is trusted
    // to leave the program's own rewrites alone, and only those carry it.
    const bool honours = reader.app->bundleID && reader.identity && ClipboardReaders::honoursMarker(*reader.identity);
    return !(honours && ledger_.isOwn(count));
}

AppRef Watcher::app(pid_t pid, const std::string& process) { return *identify(pid, process).app; }

Watcher::Source Watcher::identify(pid_t pid, const std::string& process) {
    Source source;
    // On Linux the desktop entry or flatpak id found for the process's
    // executable stands for its bundle; an entry without a name goes by its id.
    if (std::optional<RunningApp> running = workspace_.app(pid)) {
        const AppIdentity& identity = running->identity;
        if (identity.name || identity.bundleID) {
            source.app = AppRef{identity.name ? *identity.name : *identity.bundleID, identity.bundleID};
            source.identity = identity;
            return source;
        }
    }
    // A client over TCP has no process the tool could name.
    source.app = AppRef{process.empty() ? "An app" : process, std::nullopt};
    return source;
}

} // namespace mulvo
