/*
 * Builds and caches an index of the application desktop entries and D-Bus service files in the XDG
 * data folders. all(), services() and byID() each call refresh() first, which compares the
 * modification times of the searched folders with those of the last load and rebuilds both lists
 * only when they differ or nothing was loaded yet. Each file is read through BoundedFile::read
 * with a 1 MiB cap and split by group() into key/value pairs. These become a DesktopEntry or
 * DbusService, with the Exec program resolved through PATH and symlinks. A name already taken by
 * an earlier folder is skipped, so earlier folders take precedence.
 */
#include "platform/linux/DesktopEntries.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/linux/BoundedFile.h"
#include "platform/linux/XdgFolders.h"

namespace mulvo {

namespace {
// Entries are a few kilobytes, a few hundred with every translation; larger is
// no desktop entry, and the index reads every file in the data folders.
constexpr std::size_t maxDesktopEntryBytes = std::size_t{1024} * 1024;

// An unset variable and an empty one both give "".
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Empty parts are dropped, so "/bin::/usr/bin:" gives {"/bin", "/usr/bin"} and empty text gives
// none; `start <= size` lets the piece after the last separator be taken.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The locale's names for localised keys, most specific first: "de_DE", "de".
std::vector<std::string> localeKeys(std::string_view locale) {
    // "de_DE.UTF-8@euro" is cut at the first '.' or '@' to "de_DE", giving {"de_DE", "de"}; an
    // empty, C or POSIX locale gives no keys, so only the plain Name is used.
    std::string base(locale.substr(0, locale.find_first_of(".@")));
    std::vector<std::string> keys;
    if (base.empty() || base == "C" || base == "POSIX") return keys;
    keys.push_back(base);
    if (const auto underscore = base.find('_'); underscore != std::string::npos)
        keys.push_back(base.substr(0, underscore));
    return keys;
}

// The words of an Exec line: its program first, an `env VAR=value` prefix
// skipped; field codes are left out.
std::vector<std::string> execWords(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // A quote marks a word even when nothing follows it, so `""` gives an empty word.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == '\\' && quoted && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == ' ' && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    std::size_t i = 0;
    // "/usr/bin/env LANG=C firefox %u" gives {"firefox"}: env and the words after it that hold '='
    // or start with '-' are dropped.
    if (i < words.size() && std::filesystem::path(words[i]).filename() == "env") {
        ++i;
        while (i < words.size() && (words[i].find('=') != std::string::npos || words[i].starts_with('-'))) ++i;
    }
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(i));
    // Only whole two-character words such as "%u" or "%F" go; "%%" and codes inside longer words
    // ("--file=%f") stay.
    std::erase_if(words, [](const std::string& w) { return w.size() == 2 && w[0] == '%' && w[1] != '%'; });
    return words;
}

std::string execProgram(std::string_view exec) {
    std::vector<std::string> words = execWords(exec);
    return words.empty() ? std::string() : std::move(words.front());
}

std::string resolveProgram(const std::string& program) {
    if (program.empty()) return program;
    std::filesystem::path found;
    // A program with a slash is taken as the path given; a bare name is looked up in each PATH
    // folder in order, the first existing file winning, and is returned unchanged when none has
    // it.
    if (program.find('/') != std::string::npos) {
        found = program;
    } else {
        for (const std::string& folder : split(env("PATH"), ':')) {
            std::error_code error;
            if (std::filesystem::exists(std::filesystem::path(folder) / program, error)) {
                found = std::filesystem::path(folder) / program;
                break;
            }
        }
        if (found.empty()) return program;
    }
    std::error_code error;
    const auto canonical = std::filesystem::canonical(found, error);
    // Symlinks are resolved when the file exists; otherwise the unresolved path is returned.
    return error ? found.string() : canonical.string();
}

// LC_ALL overrides LC_MESSAGES, which overrides LANG; empty values are passed over, and "" results
// when none is set.
std::string currentLocale() {
    std::string locale = env("LC_ALL");
    if (locale.empty()) locale = env("LC_MESSAGES");
    if (locale.empty()) locale = env("LANG");
    return locale;
}
} // namespace

bool DesktopEntry::settings() const { return std::ranges::find(categories, "Settings") != categories.end(); }

DesktopEntries::Keys DesktopEntries::group(std::string_view text, std::string_view header) {
    Keys keys;
    bool inMain = false;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        // The CR of CRLF lines is dropped before the header comparison, which is otherwise exact,
        // so a header followed by spaces matches nothing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inMain = line == header;
            continue;
        }
        if (!inMain) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        // emplace keeps the first value of a repeated key; only spaces around '=' are trimmed.
        keys.emplace(std::move(key), std::move(value));
    }
    return keys;
}

std::optional<DesktopEntry> DesktopEntries::parse(std::string_view text, std::string id, std::string_view locale) {
    const Keys keys = mainGroup(text);
    auto value = [&keys](std::string_view key) {
        auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    };
    // NoDisplay entries are kept here; only a Type other than exactly "Application" or Hidden=true
    // rejects the text.
    if (value("Type") != "Application" || value("Hidden") == "true") return std::nullopt;

    DesktopEntry entry;
    entry.id = std::move(id);
    entry.name = value("Name");
    for (const std::string& key : localeKeys(locale))
        if (auto localised = value("Name[" + key + "]"); !localised.empty()) {
            entry.name = localised;
            break;
        }
    std::vector<std::string> words = execWords(value("Exec"));
    if (!words.empty()) {
        entry.program = resolveProgram(words.front());
        // The words after the program become the arguments, moved out of `words`.
        entry.arguments.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    }
    entry.startupWMClass = value("StartupWMClass");
    entry.icon = value("Icon");
    entry.noDisplay = value("NoDisplay") == "true";
    std::istringstream categories(value("Categories"));
    // Empty pieces, such as the one after a trailing ';', are dropped.
    for (std::string category; std::getline(categories, category, ';');)
        if (!category.empty()) entry.categories.push_back(category);
    return entry;
}

std::optional<DbusService> DesktopEntries::parseService(std::string_view text) {
    const Keys keys = group(text, "[D-BUS Service]");
    const auto name = keys.find("Name");
    const auto exec = keys.find("Exec");
    if (name == keys.end() || name->second.empty() || exec == keys.end()) return std::nullopt;
    std::string program = resolveProgram(execProgram(exec->second));
    // An Exec value with no words resolves to "", which rejects the file; any arguments after the
    // program are dropped.
    if (program.empty()) return std::nullopt;
    return DbusService{name->second, std::move(program)};
}

std::string DesktopEntries::idOf(const std::filesystem::path& file, const std::filesystem::path& folder) {
    // Only the last extension is removed.
    std::string id = file.lexically_relative(folder).replace_extension().string();
    std::replace(id.begin(), id.end(), '/', '-');
    return id;
}

std::optional<DesktopEntry> DesktopEntries::load(const std::filesystem::path& file) {
    std::string id = file.stem().string();
    for (const auto& folder : folders()) {
        // Both paths are normalised lexically, without resolving symlinks; an empty relative path,
        // or one starting with "..", means the file is not under that folder.
        const auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
        if (!relative.empty() && *relative.begin() != "..") {
            id = idOf(file.lexically_normal(), folder.lexically_normal());
            break;
        }
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const BoundedFile::Contents text = BoundedFile::read(file, maxDesktopEntryBytes);
    if (!text) return std::nullopt;
    return parse(text.bytes, std::move(id), currentLocale());
}

std::vector<std::filesystem::path> DesktopEntries::folders() {
    // XDG_DATA_HOME's folder comes first, then those of each data dir, giving the precedence
    // order.
    std::vector<std::filesystem::path> found{XdgFolders::data() / "applications"};
    for (const std::filesystem::path& folder : XdgFolders::dataDirs()) found.push_back(folder / "applications");
    return found;
}

std::vector<std::filesystem::path> DesktopEntries::serviceFolders() {
    std::vector<std::filesystem::path> found{XdgFolders::data() / "dbus-1" / "services"};
    for (const std::filesystem::path& folder : XdgFolders::dataDirs()) found.push_back(folder / "dbus-1" / "services");
    return found;
}

void DesktopEntries::refresh() {
    const auto searched = folders();
    const auto services = serviceFolders();
    std::map<std::filesystem::path, std::filesystem::file_time_type> stamps;
    for (const auto& list : {searched, services})
        for (const auto& folder : list) {
            std::error_code error;
            const auto stamp = std::filesystem::last_write_time(folder, error);
            // A folder that cannot be stat'd is left out of the map, so a folder appearing or
            // vanishing also changes the map and triggers a rebuild.
            if (!error) stamps.emplace(folder, stamp);
        }
    // A directory's time changes when a name in it is added, removed or renamed; an edit to an
    // existing file, or a change inside a subfolder only, leaves it as it was.
    if (loaded_ && stamps == stamps_) return;
    loaded_ = true;
    stamps_ = std::move(stamps);
    // A rebuild clears and refills both vectors, so pointers from byID() and references from
    // earlier calls are no longer valid after it.
    loadEntries(searched);
    loadServices(services);
}

void DesktopEntries::loadEntries(const std::vector<std::filesystem::path>& searched) {
    entries_.clear();
    const std::string locale = currentLocale();
    std::set<std::string> seen;
    for (const auto& folder : searched) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        // Only regular files: a FIFO named like an entry would block the read for good.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            std::error_code kind;
            // Iteration stops at the first error, keeping the files found before it.
            if (it->path().extension() == ".desktop" && it->is_regular_file(kind)) files.push_back(it->path());
        }
        // Sorting gives a fixed order within a folder, whatever order the directory lists.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string id = idOf(file, folder);
            // The id is claimed before the read and parse, so a first file that is unreadable or
            // not an application still hides files of that id in later folders.
            if (!seen.insert(id).second) continue;
            const BoundedFile::Contents text = BoundedFile::read(file, maxDesktopEntryBytes);
            if (!text) continue;
            if (auto entry = parse(text.bytes, id, locale)) entries_.push_back(std::move(*entry));
        }
    }
    // Visible entries first, so a helper entry of the same program loses.
    std::stable_partition(entries_.begin(), entries_.end(), [](const DesktopEntry& e) { return !e.noDisplay; });
}

void DesktopEntries::loadServices(const std::vector<std::filesystem::path>& searched) {
    services_.clear();
    std::set<std::string> seen;
    for (const auto& folder : searched) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        // Service files are taken from the folder itself, not its subfolders.
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            std::error_code kind;
            if (it->path().extension() == ".service" && it->is_regular_file(kind)) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const BoundedFile::Contents text = BoundedFile::read(file, maxDesktopEntryBytes);
            if (!text) continue;
            // A bus name is claimed only by a file that reads and parses, so the first such file
            // wins, in folder order and then path order.
            if (auto service = parseService(text.bytes); service && seen.insert(service->name).second)
                services_.push_back(std::move(*service));
        }
    }
}

const std::vector<DesktopEntry>& DesktopEntries::all() {
    refresh();
    return entries_;
}

const std::vector<DbusService>& DesktopEntries::services() {
    refresh();
    return services_;
}

const DesktopEntry* DesktopEntries::byID(std::string_view id) {
    // A linear search over all(), which may rebuild first; the pointer points into entries_ and is
    // valid until the next rebuild.
    for (const DesktopEntry& entry : all())
        if (entry.id == id) return &entry;
    return nullptr;
}

} // namespace mulvo
