#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CallableRef.h"
#include "engine/KeywordAutomaton.h"
#include "engine/SecretRule.h"

// The rule set in a compact binary form, written at build time beside the rule
// file it came from, and read in place: the rules a scan needs as views into
// it, the keyword automaton's trie in its final form. Reading it skips parsing
// the JSON and building the trie, which was most of mulvo-check's start. The
// JSON stays the source: a pack whose recorded size and fingerprint differ from
// the JSON beside it is stale and not used. A pack is read from disk, so every
// offset and count in it is checked before use.
namespace mulvo::RulePack {

// What a scan reads of one rule.
struct Rule {
    std::string_view id;
    std::string_view kind;
    std::string_view regex;
    int group = 0;
    std::optional<double> minEntropy;
};

// A pack's rules, read in place: the pack's bytes must outlive it.
class Rules {
public:
    std::size_t size() const { return count_; }
    Rule operator[](std::size_t number) const;
    // Calls onList for each of the rule's further keyword lists, in order.
    void forEachFurtherList(std::size_t number, CallableRef<void(std::span<const std::string_view>)> onList) const;
    // All of every rule, copied out of the pack; nothing if the pack's full
    // form of the rules does not hold together.
    std::optional<std::vector<SecretRule>> decode() const;

private:
    friend struct Pack;
    std::string_view serial_;  // every rule, field by field
    std::string_view further_; // the further keyword lists again, packed close
    std::string_view records_; // per rule, where its fields are in serial_ and further_
    std::size_t count_ = 0;
};

// A fast 64-bit digest of bytes fed in pieces of any size, to tell a stale
// pack. Not cryptographic: the pack is as trusted as the rule file, from the
// same folder. Fed in pieces, a large file is read through one small buffer.
class Fingerprint {
public:
    static constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15;

    void add(std::string_view bytes);
    std::uint64_t digest() const;
    std::uint64_t size() const { return size_; } // of all the bytes added

private:
    static constexpr std::size_t block = 32; // a word for each lane
    void mixBlock(const char* bytes);

    std::array<std::uint64_t, 4> lanes_{multiplier, 2 * multiplier, 3 * multiplier, 4 * multiplier};
    std::array<char, block> pending_{}; // the start of a block not yet whole
    std::size_t pendingSize_ = 0;
    std::uint64_t size_ = 0;
};

// The digest of `bytes` in one piece.
std::uint64_t fingerprint(std::string_view bytes);

// What a pack records of the JSON it was made from.
struct Origin {
    std::uint64_t size = 0;
    std::uint64_t fingerprint = 0;

    static Origin of(std::string_view json) { return {json.size(), RulePack::fingerprint(json)}; }
};

struct Pack {
    Rules rules;
    KeywordAutomaton automaton; // a view into the pack

    // The pack in `bytes` if it was made from exactly the JSON `json` tells
    // of by this format and holds together, else nothing (stale, truncated,
    // another version, an offset out of range, or not a pack at all). `bytes`
    // must outlive it.
    static std::optional<Pack> open(std::string_view bytes, Origin json);
    static std::optional<Pack> open(std::string_view bytes, std::string_view json) {
        return open(bytes, Origin::of(json));
    }
};

// The pack of `rules`, decoded from `json`, with the automaton a scanner
// builds for them.
std::string encode(const std::vector<SecretRule>& rules, std::string_view json);

// The rules of `pack` as Pack::open takes them, copied out.
std::optional<std::vector<SecretRule>> decode(std::string_view pack, std::string_view json);

} // namespace mulvo::RulePack
