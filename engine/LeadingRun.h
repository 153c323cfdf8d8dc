#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mulvo {

// Many rules start with an optional run such as `(?i)[\w.-]{0,50}?keyword...`:
// every start position is a candidate, so a search tries each one with up to 50
// extensions. The same regex without that run (the rest) has a literal start and
// is quick to search, and no match of the whole can start more than `reach`
// characters before the first place where the rest matches. So the rest finds
// where to look, and the whole regex runs from there: same matches, less work.
struct LeadingRun {
    std::string rest;  // the regex with its leading optional runs left out
    std::size_t reach; // the most characters those runs can take
    // A regex for one character those runs can take, under the same options.
    std::string item;
};

// The leading run of a regex: inline option settings and option groups such as
// `(?i:` are kept, and bounded optional repeats of one-character items (a class,
// \w, \d, \s, ...) are left out. Absent when the regex does not start with one, or
// uses something that could tell the two searches apart (\G, \K, recursion into
// the whole regex, backtracking verbs).
std::optional<LeadingRun> leadingRun(std::string_view regex);

} // namespace mulvo
