#include "shellguard/ShellHooks.h"
#include "shellguard/WholeFile.h"

// Switching a shell's hook on and off: the script and one marked block per
// startup file, each file copied before it changes.
namespace mulvo {

namespace fs = std::filesystem;

namespace {

constexpr mode_t newFileMode = 0644;

bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

void ShellHooks::install(Shell shell) const {
    // Every startup file is read and checked before anything is written, so a
    // file the user must mend leaves no half install behind.
    struct Change {
        fs::path rc;
        bool existed;
        std::string text;
    };
    std::vector<Change> changes;
    for (const fs::path& rc : rcFiles(shell)) {
        const bool existed = present(rc);
        const std::string old = existed ? readText(rc) : std::string();
        std::string updated;
        if (const std::optional<TextRange> range = blockRange(old)) {
            const std::string_view block = std::string_view(old).substr(range->start, range->size());
            updated = old.substr(0, range->start) +
                      rcBlock(shell, rc, holds(block, createdFlag), holds(block, joinedFlag)) + old.substr(range->end);
        } else {
            if (holds(old, beginMarker)) throw ShellHookError::brokenBlock(rc);
            if (holds(old, endMarker)) throw ShellHookError::strayEnd(rc);
            const bool joined = !old.empty() && !old.ends_with('\n');
            updated = old + (joined ? "\n" : "") + rcBlock(shell, rc, !existed, joined);
        }
        if (updated != old) changes.push_back({rc, existed, std::move(updated)});
    }

    const fs::path script = hookFile(shell);
    const std::string text = snippet(shell);
    std::string written;
    try {
        written = WholeFile::read(script, WholeFile::textCap);
    } catch (const std::exception&) {
        written.clear(); // unreadable counts as absent: the write replaces it
    }
    if (written != text) writeText(text, script, newFileMode);

    for (const Change& change : changes) {
        if (change.existed) backUp(change.rc);
        writeText(change.text, change.rc, newFileMode);
    }
}

void ShellHooks::remove(Shell shell) const {
    for (const fs::path& rc : rcFiles(shell)) {
        if (!present(rc)) continue;
        const std::string text = readText(rc);
        const std::optional<TextRange> range = blockRange(text);
        if (!range) {
            // A lone end marker is the user's to keep.
            if (holds(text, beginMarker)) throw ShellHookError::brokenBlock(rc);
            continue;
        }
        const std::string_view block = std::string_view(text).substr(range->start, range->size());
        std::size_t cut = range->start;
        if (holds(block, joinedFlag) && cut > 0 && text[cut - 1] == '\n') --cut; // the line feed install added
        const std::string rest = text.substr(0, cut) + text.substr(range->end);
        backUp(rc);
        if (rest.empty() && holds(block, createdFlag))
            fs::remove(fs::canonical(rc));
        else
            writeText(rest, rc, newFileMode);
    }
    const fs::path script = hookFile(shell);
    if (present(script)) fs::remove(script);
    std::error_code ignored;
    const fs::path folder = hooksFolder();
    if (fs::is_directory(fs::symlink_status(folder, ignored)) && fs::is_empty(folder, ignored) && !ignored)
        fs::remove(folder, ignored);
}

} // namespace mulvo
