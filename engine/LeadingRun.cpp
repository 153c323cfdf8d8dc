#include "engine/LeadingRun.h"

#include <charconv>

namespace mulvo {

namespace {

// End of an inline option setting "(?i)" or option group opening "(?i:" at i, or 0.
std::size_t optionsEnd(std::string_view regex, std::size_t i) {
    if (!regex.substr(i).starts_with("(?")) return 0;
    std::size_t j = i + 2;
    while (j < regex.size() && std::string_view("imnsxJU^-").find(regex[j]) != std::string_view::npos) ++j;
    if (j < regex.size() && (regex[j] == ')' || regex[j] == ':')) return j + 1;
    return 0;
}

// End of a one-character item at i (a class without nested brackets, a class
// escape or a dot), or 0.
std::size_t itemEnd(std::string_view regex, std::size_t i) {
    const std::size_t n = regex.size();
    if (regex[i] == '.') return i + 1;
    if (regex[i] == '\\') {
        if (i + 1 < n && std::string_view("wWdDsShHvV").find(regex[i + 1]) != std::string_view::npos) return i + 2;
        return 0;
    }
    if (regex[i] != '[') return 0;
    std::size_t k = i + 1;
    if (k < n && regex[k] == '^') ++k;
    if (k < n && regex[k] == ']') ++k; // a leading ']' is literal
    while (k < n && regex[k] != ']') {
        if (regex[k] == '[') return 0; // POSIX classes and the like: not worth the risk
        k += regex[k] == '\\' ? 2 : 1;
    }
    return k < n ? k + 1 : 0;
}

// A greedy or lazy "{0,N}" at i: its bound and end.
std::optional<std::pair<std::size_t, std::size_t>> optionalRepeat(std::string_view regex, std::size_t i) {
    if (!regex.substr(i).starts_with("{0,")) return std::nullopt;
    const char* digits = regex.data() + i + 3;
    const char* end = regex.data() + regex.size();
    std::size_t bound = 0;
    const auto [after, error] = std::from_chars(digits, end, bound);
    if (error != std::errc() || after == digits || after == end || *after != '}') return std::nullopt;
    std::size_t next = static_cast<std::size_t>(after - regex.data()) + 1;
    if (next < regex.size() && regex[next] == '+') return std::nullopt; // possessive
    if (next < regex.size() && regex[next] == '?') ++next;
    return std::pair{bound, next};
}

} // namespace

std::optional<LeadingRun> leadingRun(std::string_view regex) {
    for (std::string_view unsafe : {"\\G", "\\K", "(?R", "(?0", "(?+0", "\\g<0>", "\\g'0'", "\\g0", "(*"})
        if (regex.find(unsafe) != std::string_view::npos) return std::nullopt;
    LeadingRun run{"", 0, ""};
    std::string items;
    std::size_t groups = 0; // option groups opened before the items
    std::size_t i = 0;
    while (i < regex.size()) {
        if (const std::size_t end = optionsEnd(regex, i)) {
            run.rest.append(regex.substr(i, end - i));
            if (regex[end - 1] == ':') ++groups;
            i = end;
            continue;
        }
        const std::size_t item = itemEnd(regex, i);
        if (item == 0) break;
        const auto repeat = optionalRepeat(regex, item);
        if (!repeat) break;
        run.reach += repeat->first;
        // Each under the options it stands in: "(?:(?i)(?-i:[a]))".
        items.append(items.empty() ? "(?:" : "|(?:")
            .append(run.rest)
            .append(regex.substr(i, item - i))
            .append(groups + 1, ')');
        i = repeat->second;
    }
    if (items.empty()) return std::nullopt;
    run.item = items;
    run.rest.append(regex.substr(i));
    return run;
}

} // namespace mulvo
