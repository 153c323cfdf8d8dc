#include "platform/linux/AutostartLoginItem.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/ApplicationID.h"
#include "platform/LogSink.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/BoundedFile.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/XdgFolders.h"

namespace mulvo {
namespace {

// Starts the program given after it with --autostart alone, in the Exec
// line's quoting and escaped as a string value.
constexpr std::string_view shellWrapper = R"(/bin/sh -c "exec \\"\\$0\\" --autostart")";

// An autostart entry is a few hundred bytes.
constexpr std::size_t maxAutostartEntryBytes = std::size_t{64} * 1024;

std::string fileName() { return std::string(applicationID) + ".desktop"; }

void logFailure(std::string_view reason) {
    Log::appError(std::string(AutostartLoginItem::logPrefix) + std::string(reason));
}

// The string escapes of a value: \s \n \t \r \\.
std::string unescapeString(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char next = value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += next;
        }
    }
    return out;
}

bool holdsControl(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

} // namespace

AutostartLoginItem::AutostartLoginItem(std::filesystem::path program) : program_(std::move(program)) {}

std::filesystem::path AutostartLoginItem::runningProgram() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path AutostartLoginItem::userEntry() { return XdgFolders::autostart() / fileName(); }

std::optional<std::string> AutostartLoginItem::entryText(const std::filesystem::path& program) {
    const std::string path = program.string();
    if (holdsControl(path)) return std::nullopt;
    // Quoted for the Exec line, then escaped as a string value.
    std::string quoted = "\"";
    for (const char c : path) {
        switch (c) {
        // A backslash before each in the Exec line, itself doubled as a string.
        case '"':
        case '`':
        case '$': quoted += std::string("\\\\") + c; break;
        case '\\': quoted += "\\\\\\\\"; break;
        // Not a field code.
        case '%': quoted += "%%"; break;
        default: quoted += c;
        }
    }
    quoted += '"';
    // GLib checks that the Exec program exists before it expands "%%", so a
    // path holding "%" is handed to the shell as a plain argument instead.
    const std::string exec =
        path.find('%') == std::string::npos ? quoted + " --autostart" : std::string(shellWrapper) + " " + quoted;
    return "[Desktop Entry]\nType=Application\nName=Mulvo\nExec=" + exec + "\nIcon=" + std::string(applicationID) +
           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

std::vector<std::string> AutostartLoginItem::execArguments(std::string_view exec) {
    const std::string line = unescapeString(exec);
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                argument += line[i];
            }
            ++i; // the closing quote
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) argument += line[i];
        }
        // "%%" stands for one "%".
        std::string plain;
        for (std::size_t k = 0; k < argument.size(); ++k) {
            plain += argument[k];
            if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') ++k;
        }
        arguments.push_back(std::move(plain));
    }
    return arguments;
}

std::string AutostartLoginItem::execProgram(std::string_view exec) {
    const std::vector<std::string> arguments = execArguments(exec);
    if (arguments.empty()) return {};
    // The shell's form: sh -c 'exec "$0" --autostart' <program>.
    if (arguments.size() == 4 && arguments[0] == "/bin/sh" && arguments[1] == "-c" &&
        arguments[2] == "exec \"$0\" --autostart")
        return arguments[3];
    return arguments[0];
}

bool AutostartLoginItem::starts(const std::filesystem::path& file, bool ofThisProgram) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const BoundedFile::Contents text = BoundedFile::read(file, maxAutostartEntryBytes);
    if (!text) return false;
    const auto keys = DesktopEntries::mainGroup(text.bytes);
    auto value = [&keys](std::string_view key) {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string() : found->second;
    };
    if (value("Type") != "Application" || value("Hidden") == "true" || value("X-GNOME-Autostart-enabled") == "false")
        return false;
    return !ofThisProgram || execProgram(value("Exec")) == program_.string();
}

bool AutostartLoginItem::isOn() {
    // The user's entry, when there is one, stands for the system's of the same name.
    const std::filesystem::path user = userEntry();
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(user, error))) return starts(user, true);
    for (const auto& folder : XdgFolders::configDirs())
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / "autostart" / fileName(), error)))
            return starts(folder / "autostart" / fileName(), true);
    return false;
}

void AutostartLoginItem::set(bool on) {
    const std::filesystem::path file = userEntry();
    std::optional<std::string> text;
    if (on) {
        text = entryText(program_);
        if (!text) {
            logFailure("autostart can't start a program whose path holds a line break or a control character");
            return;
        }
    } else {
        // Removing the user's entry would let a system entry of the same name start the program.
        bool systemStarts = false;
        for (const auto& folder : XdgFolders::configDirs()) {
            const auto other = folder / "autostart" / fileName();
            std::error_code error;
            if (std::filesystem::exists(std::filesystem::symlink_status(other, error))) {
                systemStarts = starts(other, false);
                break;
            }
        }
        if (!systemStarts) {
            std::error_code error;
            std::filesystem::remove(file, error);
            if (error) logFailure(error.message());
            return;
        }
        text = "[Desktop Entry]\nType=Application\nName=Mulvo\nHidden=true\n";
    }
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        logFailure(error.message());
        return;
    }
    AtomicFile::Writer writer(file, 0644);
    if (!writer.append(*text) || !writer.commit()) {
        const int failure = errno;
        logFailure(failure ? std::strerror(failure) : "the entry could not be written");
    }
}

} // namespace mulvo
