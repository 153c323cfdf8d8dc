#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mulvo {

// What a desktop entry (.desktop file) says about an application.
struct DesktopEntry {
    std::string id;             // file path under applications/, '/' as '-', without ".desktop"
    std::string name;           // localised for the current locale when the entry has it
    std::string program;        // the Exec program, resolved through PATH and symlinks when found
    std::string startupWMClass; // may be empty
    std::string icon;           // an absolute file path or an icon theme name; may be empty
    bool noDisplay = false;
    std::vector<std::string> categories; // the Categories list, in order
    // The Exec words after the program, field codes (%u, %F...) left out: what
    // the entry opens beside the program's own window ("--preferences").
    std::vector<std::string> arguments;

    // An entry in the Settings category: a settings dialog, not the application.
    bool settings() const;
};

// A D-Bus service file: the bus name it owns and the program the bus starts
// for it, resolved as an entry's.
struct DbusService {
    std::string name;
    std::string program;
    bool operator==(const DbusService&) const = default;
};

// The application entries of the XDG data folders, in precedence order
// ($XDG_DATA_HOME first, then $XDG_DATA_DIRS), the first entry of an id winning.
// Beside them, the session bus's service files of the same folders. The index
// is rebuilt when one of the folders changed.
class DesktopEntries {
public:
    const std::vector<DesktopEntry>& all();
    const DesktopEntry* byID(std::string_view id);
    // The session services, the first file of a bus name winning.
    const std::vector<DbusService>& services();

    using Keys = std::map<std::string, std::string, std::less<>>;
    // The keys of the group headed `header` ("[Desktop Entry]"), values as
    // written; the first of a repeated key wins.
    static Keys group(std::string_view text, std::string_view header);
    static Keys mainGroup(std::string_view text) { return group(text, "[Desktop Entry]"); }
    // Parses one entry; absent when it is not a visible application entry.
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id, std::string_view locale);
    // Parses one service file; absent without a bus name or a program.
    static std::optional<DbusService> parseService(std::string_view text);
    // Reads and parses one entry file for the current locale, its id taken
    // from its path under one of folders(), else from its file name; absent
    // when it cannot be read or is no application entry.
    static std::optional<DesktopEntry> load(const std::filesystem::path& file);
    // The id of an entry at `file` found under `folder`: "kde/org.kde.x.desktop" is "kde-org.kde.x".
    static std::string idOf(const std::filesystem::path& file, const std::filesystem::path& folder);
    // The folders searched, in precedence order.
    static std::vector<std::filesystem::path> folders();
    static std::vector<std::filesystem::path> serviceFolders();

private:
    void refresh();
    void loadEntries(const std::vector<std::filesystem::path>& searched);
    void loadServices(const std::vector<std::filesystem::path>& searched);

    std::vector<DesktopEntry> entries_;
    std::vector<DbusService> services_;
    std::map<std::filesystem::path, std::filesystem::file_time_type> stamps_;
    bool loaded_ = false;
};

} // namespace mulvo
