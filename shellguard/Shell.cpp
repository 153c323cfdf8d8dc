/*
 * Maps each Shell to its fixed facts through one static table indexed by the enum's underlying
 * value. Every accessor reads one row of it, and named() goes the other way by searching the
 * stored names.
 */
#include "shellguard/Shell.h"

#include <cstddef>

namespace mulvo::Shells {

namespace {

struct Row {
    std::string_view raw;
    std::string_view title;
    std::vector<std::string_view> binaries;
    std::string_view extension;
    std::string_view note;
};

const std::array<Row, 6>& rows() {
    // Rows sit in the enum's declaration order, so row i describes the Shell whose value is i; a
    // new or reordered Shell needs both changed in step.
    static const std::array<Row, 6> table = {{
        {"zsh", "zsh", {"zsh"}, "zsh", "Never saved. You can still edit it until you run the next command."},
        {"bash", "bash", {"bash"}, "bash", "Taken back out of history before it runs, before bash saves anything."},
        {"fish",
         "fish",
         {"fish"},
         "fish",
         "Never saved (fish 4.0 and later). Older fish: removed right after it runs."},
        {"nushell",
         "Nushell",
         {"nu"},
         "nu",
         "Removed from the history file right after it runs. Nushell has no way to stop the save."},
        {"pwsh",
         "PowerShell",
         {"pwsh", "pwsh-preview"},
         "ps1",
         "Kept for up-arrow in this window only, never written to the history file."},
        {"xonsh", "xonsh", {"xonsh"}, "xsh", "Never saved."},
    }};
    return table;
}

// Expects one of the six declared values; the cast turns Shell::pwsh, for example, into index 4.
const Row& row(Shell shell) { return rows()[static_cast<std::size_t>(shell)]; }

} // namespace

std::string_view rawValue(Shell shell) { return row(shell).raw; }
std::string_view title(Shell shell) { return row(shell).title; }
std::vector<std::string_view> binaries(Shell shell) { return row(shell).binaries; }
std::string_view hookExtension(Shell shell) { return row(shell).extension; }
std::string_view hookNote(Shell shell) { return row(shell).note; }

std::optional<Shell> named(std::string_view raw) {
    // Exact, case-sensitive match on the stored name: "nushell" finds Shell::nushell, while "nu"
    // or "Zsh" gives nullopt.
    for (Shell shell : allCases)
        if (rawValue(shell) == raw) return shell;
    return std::nullopt;
}

} // namespace mulvo::Shells
