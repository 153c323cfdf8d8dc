#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LoginItem.h"

namespace mulvo {

// Start at login as an XDG autostart entry: the user's
// $XDG_CONFIG_HOME/autostart/<application id>.desktop, which starts the
// program with --autostart. An entry of the same name in the user's folder
// hides one in $XDG_CONFIG_DIRS/autostart, so switching off over a system
// entry writes a hidden user entry.
class AutostartLoginItem final : public LoginItem {
public:
    static constexpr std::string_view logPrefix = "Couldn't change the login item: ";

    // `program` is the program to start, an absolute path.
    explicit AutostartLoginItem(std::filesystem::path program);
    // For the running program: its resolved path.
    static std::filesystem::path runningProgram();

    bool isOn() override;
    void set(bool on) override;

    // The user's entry, under the folders of the environment now.
    static std::filesystem::path userEntry();
    // The entry that starts `program`; absent when the path holds a line
    // break or another control character, which an entry cannot carry.
    static std::optional<std::string> entryText(const std::filesystem::path& program);
    // The arguments of an entry's Exec line, unescaped and unquoted as the
    // Desktop Entry Specification says, "%%" read as "%".
    static std::vector<std::string> execArguments(std::string_view exec);
    // The program an entry's Exec line starts (through the shell for a path
    // holding "%"); empty when there is none.
    static std::string execProgram(std::string_view exec);

private:
    // Whether the entry in `file` starts this program at login.
    bool starts(const std::filesystem::path& file, bool ofThisProgram) const;

    std::filesystem::path program_;
};

} // namespace mulvo
