#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mulvo {

// Who an application is. On Linux one app goes by several identifiers: its
// desktop-file id, its flatpak id, its window class, its executable name.
// Tables written with other platforms' identifiers list the Linux ones of the
// same app beside them (see KnownApp), so matching works with any of them.
struct AppIdentity {
    // The display name from the app's desktop entry; absent for a bare process.
    std::optional<std::string> name;
    // The primary identifier: the desktop-file id without ".desktop", or the
    // flatpak id. Absent for a process that no desktop entry describes.
    std::optional<std::string> bundleID;
    // Further identifiers of the same app: flatpak id, WM_CLASS class and
    // instance, executable name. Used for matching only.
    std::vector<std::string> aliases;

    // True when `id` is the bundle id or one of the aliases (exact comparison).
    bool matches(std::string_view id) const;
    bool matchesAny(const std::vector<std::string>& ids) const;
    bool operator==(const AppIdentity&) const = default;
};

// A row of a table of known apps: the identifier it is stored and shown under,
// and the identifiers of the same app elsewhere. An app that does not exist on
// Linux has no Linux identifiers.
struct KnownApp {
    std::string id;
    std::vector<std::string> linuxIDs;

    // True when `id` names this row (its own id or one of its Linux ids).
    bool named(std::string_view other) const;
    // True when the running app is this row's app.
    bool matches(const AppIdentity& app) const;
};

// Whether a row of a table names `id`, or is the running app.
bool anyNamed(const std::vector<KnownApp>& rows, std::string_view id);
bool anyMatches(const std::vector<KnownApp>& rows, const AppIdentity& app);

} // namespace mulvo
