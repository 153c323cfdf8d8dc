#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mulvo {

// The list of files in one history backup folder (manifest.json): what each
// copy is a copy of, and how to put it back. Read only by this program.
struct HistoryBackupManifest {
    struct Item {
        std::string original; // the absolute path the copy goes back to
        std::string copy;     // relative to the backup folder: "files/" + ...
        int mode = 0600;      // the file's permission bits when it was copied
        bool sqlite = false;  // copied with VACUUM INTO, put back with SQLite's online backup
        // What the removal took, so that an undo puts back only that: the
        // positions of the commands cut among the copy's commands, or the row
        // ids deleted from a database. Absent in lists written before it was
        // kept; an undo then puts back every command the file lacks.
        std::optional<std::vector<std::int64_t>> removed = std::nullopt;

        bool operator==(const Item&) const = default;
    };

    std::chrono::sys_seconds created;
    std::vector<Item> items;

    // Pretty-printed JSON with sorted keys; `created` as ISO 8601 UTC ("...Z").
    std::string text() const;
    // Every key but an item's "removed" is required and of its type; other
    // keys are ignored. Absent for anything else.
    static std::optional<HistoryBackupManifest> parse(std::string_view text);

    bool operator==(const HistoryBackupManifest&) const = default;
};

} // namespace mulvo
