#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mulvo {

// Aho-Corasick automaton over byte classes: one pass over a text tells which
// rules' keywords occur in it. ASCII letters match in either case.
struct KeywordAutomaton {
    std::array<std::uint8_t, 256> byteClass{};
    int classes = 1;
    std::vector<std::int32_t> next;                  // states x classes, row by row
    std::vector<std::vector<std::int32_t>> outputs;  // rule numbers per state
    // The walk's own form of `next`: each entry is the target's row offset times two,
    // plus one when the target has outputs, so a step needs no multiply and no
    // look at `outputs`.
    std::vector<std::uint32_t> steps;

    KeywordAutomaton() = default;
    explicit KeywordAutomaton(const std::vector<std::pair<std::string, std::int32_t>>& words);

    std::size_t stateCount() const { return outputs.size(); }
    // Sets flags[rule] for every rule whose keyword occurs in bytes; never clears a flag.
    void mark(std::string_view bytes, std::vector<bool>& flags) const;
    // The same walk; also appends to `newlyMarked` each rule whose flag it set, so a
    // caller can visit the few marked rules without looking at every flag.
    void mark(std::string_view bytes, std::vector<bool>& flags, std::vector<std::int32_t>& newlyMarked) const;
};

} // namespace mulvo
