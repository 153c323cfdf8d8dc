#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mulvo {

// Aho-Corasick automaton over byte classes: one pass over a text tells which
// rules' keywords occur in it. ASCII letters match in either case.
//
// Building it costs next to nothing: only the trie of the keywords. A short
// text is walked down the trie from each of its positions; the failure links
// and the complete transition table (states x classes) are made only when they
// pay, on the second walk or on a long text, so a one-shot caller never pays
// for them.
struct KeywordAutomaton {
    std::array<std::uint8_t, 256> byteClass{};
    int classes = 1;

    using Words = std::vector<std::pair<std::string, std::int32_t>>;

    KeywordAutomaton();
    explicit KeywordAutomaton(const Words& words);
    // Also looks for the companion words, in the same walk, without changing what
    // `words` match: a word that could never match alone (a byte without a class)
    // still never matches, whatever classes the companions bring.
    KeywordAutomaton(const Words& words, const Words& companions);
    ~KeywordAutomaton();
    KeywordAutomaton(KeywordAutomaton&&) noexcept;
    KeywordAutomaton& operator=(KeywordAutomaton&&) noexcept;

    // The trie in a flat form to keep in a file, and back. A view made from an
    // image reads it in place: the bytes must outlive it and be 4-byte aligned.
    // Nothing in them is trusted: a view is made only from an image whose every
    // index stays in range and whose lists all end.
    std::string image() const;
    static std::optional<KeywordAutomaton> view(std::string_view image);

    std::size_t stateCount() const { return via_.size(); }
    // Whether every byte of word has a class, so that a walk can find it.
    bool canMatch(std::string_view word) const;
    // Sets flags[rule] for every rule whose keyword occurs in bytes; never clears a flag.
    void mark(std::string_view bytes, std::vector<bool>& flags) const;
    // The same walk; also appends to `newlyMarked` each rule whose flag it set, so a
    // caller can visit the few marked rules without looking at every flag.
    void mark(std::string_view bytes, std::vector<bool>& flags, std::vector<std::int32_t>& newlyMarked) const;
    // Where a keyword of a wanted rule ends: the offset just past it.
    struct Hit {
        std::int32_t rule;
        std::uint32_t end;
    };
    // The same walk; also appends to `hits`, in text order, every place where a
    // keyword of a rule with wanted[rule] ends (a rule with an empty keyword
    // counts nowhere).
    void mark(std::string_view bytes, std::vector<bool>& flags, std::vector<std::int32_t>& newlyMarked,
              const std::vector<bool>& wanted, std::vector<Hit>& hits) const;

private:
    struct Table;
    // The complete table, once built; shared by the threads that walk.
    const Table* table(std::size_t textSize) const;
    void fillTable(Table& table) const;
    // The trie edge from state on class cls, or -1.
    std::int32_t edge(std::int32_t state, std::uint8_t cls) const;

    struct Output {
        std::int32_t rule;
        std::int32_t next;
    };
    struct Storage;
    bool wellFormed() const;
    void findRootEdges();

    // The trie: each state's children as a list, and the class that leads to it.
    // Built ones own their arrays in storage_; views read an image's.
    std::span<const std::int32_t> firstChild_;
    std::span<const std::int32_t> nextSibling_;
    std::span<const std::uint8_t> via_;
    // The rules whose keyword ends at a state, as a list per state in one array.
    std::span<const std::int32_t> firstOutput_;
    std::span<const Output> outputs_;
    std::array<std::int32_t, 256> rootEdges_; // by class, for the state every walk starts from
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<Table> table_;
};

} // namespace mulvo
