/*
 * Builds the table of places where shells and REPLs keep history, from the home folder and the
 * environment captured at construction. Each row is a file, or a folder plus a name ending, with
 * the source that says how it is read. Environment values inside home are made relative to it, so
 * rows match the home-relative form of the fixed entries.
 */
#include "shellguard/HistoryScanner.h"

#include <utility>

namespace mulvo {

namespace {

// A variable that is present but empty gives an empty string, not nothing.
std::optional<std::string> variable(const HistoryScanner::Environment& environment, const char* name) {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

// A value inside the home folder becomes relative to it; any other stays as it is.
std::string shortened(const std::string& value, const std::filesystem::path& home) {
    std::string prefix = home.string();
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    // For home "/Users/a", the value "/Users/a/.config" becomes ".config". The value "/Users/a"
    // does not match "/Users/a/" and stays absolute.
    if (value.starts_with(prefix)) return value.substr(prefix.size());
    return value;
}

// A source for a text format: its three strings are empty and its number is 1.0, where nushellDB
// has table and column names and 0.001.
HistorySource plain(const char* app, HistoryFormat format) { return HistorySource{app, format, "", "", {}, 1.0}; }

} // namespace

const HistorySource HistoryScanner::nushellDB{"Nushell",      HistoryFormat::sqlite, "history",
                                              "command_line", "start_timestamp",     0.001};

HistoryScanner::HistoryScanner(std::filesystem::path home, Environment environment, Detector detector)
    : home_(std::move(home)),
      environment_(std::move(environment)),
      detector_(std::move(detector)) {}

std::vector<HistoryScanner::Candidate> HistoryScanner::candidates() const {
    std::string zdot;
    if (auto value = variable(environment_, "ZDOTDIR")) {
        // ZDOTDIR "/Users/a/" shortens to empty, which leaves the zsh rows at home. ZDOTDIR
        // "/Users/a" stays absolute and gets a "/", which gives "/Users/a/.zsh_history".
        zdot = shortened(*value, home_);
        if (!zdot.empty()) zdot += '/';
    }
    std::string data = ".local/share/";
    // An empty XDG_DATA_HOME keeps the default. A relative one stays relative, and candidate paths
    // without a leading "/" are relative to home.
    if (auto value = variable(environment_, "XDG_DATA_HOME"); value && !value->empty())
        data = shortened(*value, home_) + '/';

    using F = HistoryFormat;
    const HistorySource zsh = plain("zsh", F::zsh);
    const HistorySource bash = plain("bash", F::bash);
    const HistorySource irb = plain("irb", F::backslash);
    // Order matters, since files() reports each file only at its first row.
    std::vector<Candidate> rows = {
        {zdot + ".zsh_history", {}, zsh},
        {zdot + ".zhistory", {}, zsh},
        {zdot + ".histfile", {}, zsh},
        {zdot + ".zsh_sessions/", ".history", zsh},
        {zdot + ".zsh_sessions/", ".historynew", zsh},
        {".bash_history", {}, bash},
        {".bash_sessions/", ".history", bash},
        {".bash_sessions/", ".historynew", bash},
        {data + "fish/", "_history", plain("fish", F::fish)},
        {"Library/Application Support/nushell/history.txt", {}, plain("Nushell", F::reedline)},
        {"Library/Application Support/nushell/history.sqlite3", {}, nushellDB},
        {".config/nushell/history.txt", {}, plain("Nushell", F::reedline)},
        {".config/nushell/history.sqlite3", {}, nushellDB},
        {data + "powershell/PSReadLine/", "_history.txt", plain("PowerShell", F::backtick)},
        {data + "xonsh/history_json/", ".json", plain("xonsh", F::xonshJSON)},
        {data + "xonsh/xonsh-history.sqlite", {}, {"xonsh", F::sqlite, "xonsh_history", "inp", "tsb", 1.0}},
        {".python_history", {}, plain("Python", F::lines)},
        {".ipython/profile_default/history.sqlite", {}, {"IPython", F::sqlite, "history", "source_raw", {}, 1.0}},
        {".node_repl_history", {}, plain("Node", F::lines)},
        {".irb_history", {}, irb},
        {data + "irb/irb_history", {}, irb},
        {".psql_history", {}, plain("psql", F::lines)},
        {".mysql_history", {}, plain("mysql", F::lines)},
        {".sqlite_history", {}, plain("sqlite3", F::lines)},
        {".rediscli_history", {}, plain("redis-cli", F::lines)},
        {".mongodb/mongosh/mongosh_repl_history", {}, plain("mongosh", F::lines)},
        {".dbshell", {}, plain("mongo", F::lines)},
    };

    // Only an absolute HISTFILE counts. It is put first and read as zsh, so the file it names
    // takes that row ahead of any later one.
    if (auto histfile = variable(environment_, "HISTFILE"); histfile && histfile->starts_with('/'))
        rows.insert(rows.begin(), Candidate{shortened(*histfile, home_), {}, zsh});
    // These rows come after the fixed .config/nushell rows. When XDG_CONFIG_HOME is home's
    // .config, they name the same files, which files() then reports once.
    if (auto config = variable(environment_, "XDG_CONFIG_HOME"); config && config->starts_with('/')) {
        const std::string folder = shortened(*config, home_);
        rows.push_back({folder + "/nushell/history.txt", {}, plain("Nushell", F::reedline)});
        rows.push_back({folder + "/nushell/history.sqlite3", {}, nushellDB});
    }
    return rows;
}

} // namespace mulvo
