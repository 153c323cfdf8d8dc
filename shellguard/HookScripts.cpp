#include "shellguard/HookScriptTexts.h"
#include "shellguard/LineText.h"
#include "shellguard/ShellHooks.h"

// The hook scripts, one per shell (the files in hooks/), and the block that
// loads one from a startup file. Each script hands the command line to the
// checker on standard input, from the shell's own builtin through a pipe: an
// argument would show in /proc/<pid>/cmdline to every local user, and
// here-documents go through /tmp.
namespace mulvo {

namespace {

// In each script the checker's path, quoted for its shell, and the shortest
// length checked stand for these.
constexpr std::string_view checkToken = "@MULVO_CHECK@";
constexpr std::string_view lengthToken = "@MULVO_MIN_LENGTH@";

std::string_view script(Shell shell) {
    switch (shell) {
    case Shell::zsh: return hookscripts::zsh;
    case Shell::bash: return hookscripts::bash;
    case Shell::fish: return hookscripts::fish;
    case Shell::nushell: return hookscripts::nu;
    case Shell::pwsh: return hookscripts::ps1;
    case Shell::xonsh: return hookscripts::xsh;
    }
    return {};
}

} // namespace

std::string ShellHooks::quoted(Shell shell, std::string_view text) {
    switch (shell) {
    case Shell::zsh:
    case Shell::bash: return sq(text);
    case Shell::fish: return fishQuote(text);
    case Shell::nushell: return nuQuote(text);
    case Shell::pwsh: return psQuote(text);
    case Shell::xonsh: return pyQuote(text);
    }
    return sq(text);
}

std::string ShellHooks::snippet(Shell shell) const {
    // The quoted path goes in last: it may hold anything, the token included.
    const std::string sized = LineText::replaceAll(script(shell), lengthToken, std::to_string(minCheckLength));
    return LineText::replaceAll(sized, checkToken, quoted(shell, checkPath_));
}

std::vector<std::string> ShellHooks::loadLines(Shell shell) const {
    const std::string hook = hookFile(shell).string();
    const std::string q = quoted(shell, hook);
    switch (shell) {
    case Shell::zsh: return {"[[ -f " + q + " ]] && source " + q};
    // An if, not a list of &&: the block may end a .profile that sh sources
    // under set -e, where a failed test as the last status stops the caller.
    case Shell::bash: return {"if [ -n \"$BASH_VERSION\" ] && [ -f " + q + " ]; then . " + q + "; fi"};
    case Shell::fish: return {"test -f " + q + "; and source " + q};
    case Shell::nushell:
        return {"const mulvo_hook = if (" + q + " | path exists) { " + q + " } else { null }", "source $mulvo_hook"};
    case Shell::pwsh: return {"if (Test-Path -LiteralPath " + q + ") { . " + q + " }"};
    // source @(...) hands the Python string over as it is; a quoted word
    // would still have its $NAME expanded.
    case Shell::xonsh:
        return {"import os.path as _mulvo_path", "if _mulvo_path.isfile(" + q + "):", "    source @(" + q + ")",
                "del _mulvo_path"};
    }
    return {};
}

std::string ShellHooks::rcBlock(Shell shell, const std::filesystem::path& /*rc*/, bool created, bool joined) const {
    std::string block = std::string(beginMarker) + "\n";
    block += "# Mulvo keeps commands with secrets out of history. Remove it from the Mulvo app.\n";
    if (created) block += std::string(createdFlag) + "\n";
    if (joined) block += std::string(joinedFlag) + "\n";
    for (const std::string& line : loadLines(shell)) block += line + "\n";
    return block + std::string(endMarker) + "\n";
}

} // namespace mulvo
