/*
 * Turns lines of the system log stream into clipboard events and keeps the tables of known
 * clipboard readers. A line goes through parse(line), which unpacks the JSON around it, then
 * parse(message, path, pid), which tries the writer pattern before the reader pattern. The
 * patterns are compiled lazily, and when one yields no compiled pattern its lines give no event.
 * Each table is built once, on its first call; managers() adds the rows of honoursMarker() after
 * its own.
 */
#include "watch/CorePboardLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/JsonNumber.h"
#include "engine/Pattern.h"
#include "platform/Pasteboard.h"

namespace mulvo {
namespace {

// Group 1 is the generation, group 2 the owner's process name up to " - pid:", and group 3 the
// owner's pid; "general has new generation 42 with owner x - process: copyq - pid: 311" gives a
// write of 42 by pid 311 named "copyq".
constinit LazyPattern writer(R"(general has new generation (\d+) with owner .*? - process: (.+?) - pid: (\d+))");
// Anchored at the start of the message; group 1 may carry a minus sign so that parse can turn down
// a negative generation, and group 2 is the flavour between the quotes, possibly empty.
constinit LazyPattern reader(R"(^CopyData\('Apple CFPasteboard general' .*?gen: (-?\d+) item: \d+ flavor: '([^']*)')");

// Decimal with an optional sign, digits only, no overflow.
template <typename Int>
std::optional<Int> integer(std::string_view text) {
    // std::from_chars takes a leading minus but no plus, so a plus is dropped here; a lone "+" is
    // then empty and is turned down below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, an overflow (result_out_of_range) and trailing characters all give nothing:
    // "12a" stops at 'a', and "3000000000" does not fit an int32.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A group that took no part in the match gives an empty view, which integer() turns down.
std::string_view group(std::string_view text, const Pattern::Match& match, std::size_t index) {
    const auto& range = match.groups.at(index);
    return range ? text.substr(range->start, range->size()) : std::string_view();
}

// When get() gives no compiled pattern, nothing matches.
std::optional<Pattern::Match> firstMatch(const LazyPattern& pattern, std::string_view text) {
    const Pattern* compiled = pattern.get();
    return compiled ? compiled->firstMatch(text, 0, text.size()) : std::nullopt;
}

// "/usr/bin/copyq" gives "copyq"; a path with no slash comes back whole, and one ending in a slash
// gives an empty name.
std::string_view lastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

namespace PboardLog {

// A float is truncated and wrapped as JSON again, so wholeNumber sees a whole value: 311.9 gives
// 311, -2.5 gives -2, and 3e9 passes the truncation but fails the range check.
std::int32_t processID(const nlohmann::json& value) {
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    // A fraction is dropped.
    const std::optional<std::int64_t> number =
        wholeNumber(value.is_number_float() ? nlohmann::json(std::trunc(value.get<double>())) : value);
    // The range is checked before narrowing so that the cast cannot wrap.
    return number && *number >= low && *number <= high ? static_cast<std::int32_t>(*number) : 0;
}

std::optional<PboardEvent> parse(std::string_view line) {
    // A line that cannot be an object is turned down before any JSON parsing.
    if (line.empty() || line.front() != '{') return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is no object and is
    // turned down on the next line.
    const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto message = json.find("eventMessage");
    if (message == json.end() || !message->is_string()) return std::nullopt;
    const auto path = json.find("processImagePath");
    const auto pid = json.find("processID");
    // A missing or non-string path becomes an empty view and a missing pid becomes 0.
    return parse(message->get_ref<const std::string&>(),
                 path != json.end() && path->is_string() ? std::string_view(path->get_ref<const std::string&>())
                                                         : std::string_view(),
                 pid != json.end() ? processID(*pid) : 0);
}

std::optional<PboardEvent> parse(std::string_view message, std::string_view processPath, std::int32_t pid) {
    // A write takes its pid and name from the message, not from the logging process; a writer
    // match whose numbers do not parse falls through to the reader pattern.
    if (const auto match = firstMatch(writer, message)) {
        const auto generation = integer<std::int64_t>(group(message, *match, 1));
        const auto owner = integer<std::int32_t>(group(message, *match, 3));
        if (generation && owner) return PboardEvent::wrote(*generation, *owner, std::string(group(message, *match, 2)));
    }
    const auto match = firstMatch(reader, message);
    if (!match) return std::nullopt;
    const auto generation = integer<std::int64_t>(group(message, *match, 1));
    if (!generation || *generation < 0) return std::nullopt;
    // The reader is the process that logged the line: the pid from the envelope and the last
    // component of its path.
    return PboardEvent::read(*generation, pid, std::string(lastComponent(processPath)),
                             std::string(group(message, *match, 2)));
}

std::optional<std::string> appPath(std::string_view executable) {
    constexpr std::string_view bundle = ".app/";
    // Each character of the executable is lowered before it is compared, and the prefix keeps its
    // own case: "/A/Foo.APP/Contents/MacOS/Foo" gives "/A/Foo.app". The first match wins, so
    // "/A.app/Contents/B.app/x" gives "/A.app".
    const auto at = std::search(executable.begin(), executable.end(), bundle.begin(), bundle.end(),
                                [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
    if (at == executable.end()) return std::nullopt;
    return std::string(executable.begin(), at) + ".app";
}

} // namespace PboardLog

namespace ClipboardReaders {

const std::vector<KnownApp>& honoursMarker() {
    static const std::vector<KnownApp> table = {
        {"com.raycast.macos", {}},
        {"com.runningwithcrayons.Alfred", {}},
        {"com.wiheads.paste", {}},
        {"com.wiheads.paste-setapp", {}},
        {"org.p0deje.Maccy", {}},
        {"com.apprupt.CopyEm", {}},
        {"com.copyclip.app", {}},
        {"com.fiplab.copyclip2", {}},
        {"com.pasteapp.Paste", {}},
        // Klipper honours the KDE password hint that every hushed copy carries;
        // Plasma's shell hosts it.
        {"org.kde.klipper", {"klipper", "org.kde.plasmashell"}},
    };
    return table;
}

bool honoursMarker(const AppIdentity& app) { return anyMatches(honoursMarker(), app); }

const std::vector<KnownApp>& managers() {
    static const std::vector<KnownApp> table = [] {
        // The ones Debian ships, by desktop entry and by process name (GPaste
        // reads through a daemon that no entry describes).
        std::vector<KnownApp> rows = {
            {"com.github.hluk.copyq", {"copyq"}},
            {"org.gnome.GPaste.Ui", {"gpaste-daemon"}},
            {"diodon", {}},
            {"parcellite", {}},
            {"clipit", {"clipit.real"}},
            {"qlipper", {}},
            {"xfce4-clipman", {}},
        };
        // Rows that honour the marker come last, so every one of them is also a manager.
        rows.insert(rows.end(), honoursMarker().begin(), honoursMarker().end());
        return rows;
    }();
    return table;
}

bool isManager(const AppIdentity& app, std::string_view processName) {
    // An app counts when its identity matches a row or when its process name alone does.
    return anyMatches(managers(), app) || anyNamed(managers(), processName);
}

// An empty flavour means the log named no type, so the answer is unknown rather than false.
std::optional<bool> readsData(std::string_view flavor) {
    if (flavor.empty()) return std::nullopt;
    // A manager that honours the hint asks for the list and the hint, then leaves.
    static constexpr std::array<std::string_view, 7> describing = {
        "TARGETS",         "TIMESTAMP",       PasteboardType::kdePasswordHint,
        Marker::concealed, Marker::transient, Marker::autoGenerated,
        Marker::mulvo,
    };
    // The comparison is exact: "TARGETS" reads nothing, while any type outside the list, a text
    // type for example, reads data.
    return std::find(describing.begin(), describing.end(), flavor) == describing.end();
}

const std::vector<KnownApp>& system() {
    static const std::vector<KnownApp> table = {
        {"pboard", {}},
        {"useractivityd", {}},
        {"pasted", {}},
        {"loginwindow", {}},
        {"WindowServer", {}},
        {"universalaccessd", {}},
        {"TextInputMenuAgent", {}},
        // Desktop clipboard keepers copy a selection whose owner is exiting.
        {"gsd-clipboard", {}},
        {"xfsettingsd", {}},
    };
    return table;
}

// Only the process name is matched; no app identity is consulted.
bool isSystem(std::string_view processName) { return anyNamed(system(), processName); }

} // namespace ClipboardReaders

} // namespace mulvo
