#include "engine/KeywordAutomaton.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/SecondUse.h"

namespace mulvo {

namespace {

std::size_t at(std::int32_t index) { return static_cast<std::size_t>(index); }

// From this size on a walk remembers which states' rules it has marked.
constexpr std::size_t longText = 1024;

// The child of a state (not the root) reached on class cls, or -1.
template <class Ints, class Bytes>
std::int32_t childOf(const Ints& firstChild, const Ints& nextSibling, const Bytes& via, std::int32_t state,
                     std::uint8_t cls) {
    std::int32_t child = firstChild[at(state)];
    while (child >= 0 && via[at(child)] != cls) child = nextSibling[at(child)];
    return child;
}

// Walks the complete table over bytes and calls onMarked(row, offset past the
// byte) at each step onto a state whose chain marks something.
template <class Table, class OnMarked>
void walkMarks(const Table& table, std::string_view bytes, OnMarked&& onMarked) {
    const std::size_t width = table.width;
    const std::uint8_t* byteColumn = table.byteColumn.data();
    const std::uint32_t* steps = table.steps.data();
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    std::size_t row = 0;
    for (const unsigned char* byte = begin; byte != end; ++byte) {
        row = steps[row + byteColumn[*byte]];
        if ((row & Table::marks) == 0) continue;
        row &= ~Table::marks;
        onMarked(row / width, static_cast<std::size_t>(byte + 1 - begin));
    }
}

// An image starts with four counts (classes, states, outputs, zero) and the
// byte classes; then the per-state arrays and the outputs.
constexpr std::size_t imageHead = 4 * sizeof(std::uint32_t) + 256;

} // namespace

// The complete transition table. Each entry is the target's row offset, with
// the top bit set when a keyword ends at the target or at one of its suffixes,
// so a step needs no multiply, no shift and no look at the outputs. Class 0
// always leads back to the root.
struct KeywordAutomaton::Table {
    static constexpr std::uint32_t marks = std::uint32_t{1} << 31;
    SecondUse use;
    // Columns only for the classes that lead somewhere: classes of letters that
    // only occur in upper case fold away, and a narrow table stays in cache.
    std::array<std::uint8_t, 256> byteColumn{};
    std::size_t width = 1;
    std::vector<std::uint32_t> steps;
    // Per state, the next shorter suffix state at which some keyword ends, or -1:
    // a state's keywords are its own outputs and those along this chain.
    std::vector<std::int32_t> suffixWithOutputs;
    // The state each row is for.
    std::vector<std::int32_t> stateOfRow;
};

struct KeywordAutomaton::Storage {
    std::vector<std::int32_t> firstChild;
    std::vector<std::int32_t> nextSibling;
    std::vector<std::uint8_t> via;
    std::vector<std::int32_t> firstOutput;
    std::vector<Output> outputs;
};

KeywordAutomaton::KeywordAutomaton() : KeywordAutomaton(Words{}) {}
KeywordAutomaton::~KeywordAutomaton() = default;
KeywordAutomaton::KeywordAutomaton(KeywordAutomaton&&) noexcept = default;
KeywordAutomaton& KeywordAutomaton::operator=(KeywordAutomaton&&) noexcept = default;

KeywordAutomaton::KeywordAutomaton(const Words& words) : KeywordAutomaton(words, Words{}) {}

KeywordAutomaton::KeywordAutomaton(const Words& words, const Words& companions)
    : storage_(std::make_unique<Storage>()),
      table_(std::make_unique<Table>()) {
    // Byte classes numbered by first appearance; class 0 is every other byte.
    int counter = 1;
    std::size_t letters = 0;
    const auto number = [&](const Words& list) {
        for (const auto& [word, rule] : list) {
            letters += word.size();
            for (unsigned char byte : word) {
                if (byteClass[byte] == 0 && counter < 255) byteClass[byte] = static_cast<std::uint8_t>(counter++);
            }
        }
        // ASCII letters match in either case.
        for (int letter = 'A'; letter <= 'Z'; ++letter) byteClass[letter] = byteClass[letter + 0x20];
    };
    number(words);
    Words all;
    all.reserve(words.size() + companions.size());
    for (const auto& word : words)
        if (companions.empty() || canMatch(word.first)) all.push_back(word);
    number(companions);
    all.insert(all.end(), companions.begin(), companions.end());
    classes = counter;

    // States are numbered in the order they appear.
    Storage& trie = *storage_;
    trie.firstChild.reserve(letters + 1);
    trie.nextSibling.reserve(letters + 1);
    trie.via.reserve(letters + 1);
    trie.firstOutput.reserve(letters + 1);
    trie.outputs.reserve(all.size());
    trie.firstChild.push_back(-1);
    trie.nextSibling.push_back(-1);
    trie.via.push_back(0);
    trie.firstOutput.push_back(-1);
    rootEdges_.fill(-1);
    for (const auto& [word, rule] : all) {
        std::int32_t state = 0;
        for (unsigned char byte : word) {
            const std::uint8_t cls = byteClass[byte];
            std::int32_t child =
                state == 0 ? rootEdges_[cls] : childOf(trie.firstChild, trie.nextSibling, trie.via, state, cls);
            if (child < 0) {
                child = static_cast<std::int32_t>(trie.via.size());
                trie.firstOutput.push_back(-1);
                trie.via.push_back(cls);
                trie.firstChild.push_back(-1);
                trie.nextSibling.push_back(trie.firstChild[at(state)]);
                trie.firstChild[at(state)] = child;
                if (state == 0) rootEdges_[cls] = child;
            }
            state = child;
        }
        std::int32_t* link = &trie.firstOutput[at(state)];
        while (*link >= 0 && trie.outputs[at(*link)].rule != rule) link = &trie.outputs[at(*link)].next;
        if (*link < 0) {
            *link = static_cast<std::int32_t>(trie.outputs.size());
            trie.outputs.push_back({rule, -1});
        }
    }
    firstChild_ = trie.firstChild;
    nextSibling_ = trie.nextSibling;
    via_ = trie.via;
    firstOutput_ = trie.firstOutput;
    outputs_ = trie.outputs;
}

std::string KeywordAutomaton::image() const {
    const std::array<std::uint32_t, 4> counts{static_cast<std::uint32_t>(classes),
                                              static_cast<std::uint32_t>(stateCount()),
                                              static_cast<std::uint32_t>(outputs_.size()), 0};
    std::string out;
    const auto append = [&](auto items) {
        const auto bytes = std::as_bytes(std::span(items));
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    append(counts);
    append(byteClass);
    append(firstChild_);
    append(nextSibling_);
    append(firstOutput_);
    append(outputs_);
    append(via_);
    return out;
}

std::optional<KeywordAutomaton> KeywordAutomaton::view(std::string_view image) {
    if (image.size() < imageHead || reinterpret_cast<std::uintptr_t>(image.data()) % alignof(std::int32_t) != 0)
        return std::nullopt;
    std::array<std::uint32_t, 4> counts{};
    std::memcpy(counts.data(), image.data(), sizeof counts);
    const std::size_t classCount = counts[0], states = counts[1], outputs = counts[2];
    constexpr std::size_t perState = 3 * sizeof(std::int32_t) + sizeof(std::uint8_t);
    if (classCount < 1 || classCount > 256 || states < 1 || counts[3] != 0 ||
        image.size() - imageHead != states * perState + outputs * sizeof(Output))
        return std::nullopt;

    KeywordAutomaton automaton(Words{});
    automaton.storage_.reset();
    automaton.classes = static_cast<int>(classCount);
    std::memcpy(automaton.byteClass.data(), image.data() + 4 * sizeof(std::uint32_t), 256);
    const char* next = image.data() + imageHead;
    const auto take = [&]<class T>(std::span<const T>& into, std::size_t count) {
        into = {reinterpret_cast<const T*>(next), count};
        next += count * sizeof(T);
    };
    take(automaton.firstChild_, states);
    take(automaton.nextSibling_, states);
    take(automaton.firstOutput_, states);
    take(automaton.outputs_, outputs);
    take(automaton.via_, states);
    if (!automaton.wellFormed()) return std::nullopt;
    automaton.findRootEdges();
    return automaton;
}

bool KeywordAutomaton::wellFormed() const {
    const auto classCount = static_cast<std::size_t>(classes);
    for (std::uint8_t cls : byteClass)
        if (cls >= classCount) return false;
    for (std::uint8_t cls : via_)
        if (cls >= classCount) return false;
    // A tree: every state is on at most one list of children, after its parent,
    // so every list and every walk down the trie ends.
    const std::size_t states = stateCount();
    std::vector<bool> seen(states);
    for (std::size_t parent = 0; parent < states; ++parent) {
        for (std::int32_t child = firstChild_[parent]; child >= 0; child = nextSibling_[at(child)]) {
            if (at(child) <= parent || at(child) >= states || seen[at(child)]) return false;
            seen[at(child)] = true;
        }
    }
    // Each output list runs forward through the array, so it ends.
    const auto outputs = static_cast<std::int64_t>(outputs_.size());
    for (std::int32_t first : firstOutput_)
        if (first >= outputs) return false;
    for (std::size_t o = 0; o < outputs_.size(); ++o) {
        const std::int32_t next = outputs_[o].next;
        if (next >= 0 && (at(next) <= o || next >= outputs)) return false;
    }
    return true;
}

void KeywordAutomaton::findRootEdges() {
    rootEdges_.fill(-1);
    for (std::int32_t child = firstChild_[0]; child >= 0; child = nextSibling_[at(child)])
        if (rootEdges_[via_[at(child)]] < 0) rootEdges_[via_[at(child)]] = child;
}

bool KeywordAutomaton::canMatch(std::string_view word) const {
    for (unsigned char byte : word)
        if (byteClass[byte] == 0) return false;
    return true;
}

std::int32_t KeywordAutomaton::edge(std::int32_t state, std::uint8_t cls) const {
    return state == 0 ? rootEdges_[cls] : childOf(firstChild_, nextSibling_, via_, state, cls);
}

void KeywordAutomaton::fillTable(Table& table) const {
    // Breadth first, so a state's failure state (a shorter suffix) is done before
    // it: a row is the failure state's row with the state's own edges on top.
    // The rows lie in the same order, so the shallow states a walk mostly moves
    // between sit together in memory.
    const std::size_t states = stateCount();
    std::vector<std::int32_t>& order = table.stateOfRow;
    order.assign(1, 0);
    order.reserve(states);
    for (std::size_t head = 0; head < order.size(); ++head)
        for (std::int32_t s = firstChild_[at(order[head])]; s >= 0; s = nextSibling_[at(s)]) order.push_back(s);
    std::vector<std::size_t> rowOf(states);
    for (std::size_t row = 0; row < order.size(); ++row) rowOf[at(order[row])] = row;
    // Columns for the classes that lead somewhere, those of lower-case letters
    // and digits first: the entries most steps read share a row's first lines.
    std::array<bool, 256> leads{};
    for (std::size_t s = 1; s < states; ++s) leads[via_[s]] = via_[s] != 0;
    std::array<std::uint8_t, 256> column{};
    std::size_t width = 1;
    const auto place = [&](unsigned char byte) {
        const std::uint8_t cls = byteClass[byte];
        if (leads[cls] && column[cls] == 0) column[cls] = static_cast<std::uint8_t>(width++);
    };
    for (unsigned char byte = 'a'; byte <= 'z'; ++byte) place(byte);
    for (unsigned char byte = '0'; byte <= '9'; ++byte) place(byte);
    for (std::size_t byte = 0; byte < 256; ++byte) place(static_cast<unsigned char>(byte));
    for (std::size_t byte = 0; byte < 256; ++byte) table.byteColumn[byte] = column[byteClass[byte]];
    table.width = width;
    std::vector<std::uint32_t>& steps = table.steps;
    std::vector<std::int32_t>& suffixWithOutputs = table.suffixWithOutputs;
    steps.resize(states * width);
    suffixWithOutputs.assign(states, -1);
    const auto hasOutputs = [&](std::int32_t state) { return firstOutput_[at(state)] >= 0; };
    // The root's own rules (an empty keyword) count only once a walk has left it:
    // they are on every other state's chain, and a step back to the root marks nothing.
    const auto encoded = [&](std::int32_t target) {
        const bool marks = target != 0 && (hasOutputs(target) || suffixWithOutputs[at(target)] >= 0);
        return static_cast<std::uint32_t>(rowOf[at(target)] * width) | (marks ? Table::marks : 0);
    };
    std::vector<std::int32_t> failure(states, 0);
    for (std::size_t c = 0; c < width; ++c) steps[c] = encoded(0);
    for (std::size_t head = 0; head < order.size(); ++head) {
        const std::int32_t u = order[head];
        std::uint32_t* row = steps.data() + head * width;
        const std::uint32_t* failureRow = steps.data() + rowOf[at(failure[at(u)])] * width;
        if (u != 0) std::memcpy(row, failureRow, width * sizeof(std::uint32_t));
        for (std::int32_t s = firstChild_[at(u)]; s >= 0; s = nextSibling_[at(s)]) {
            const std::uint8_t cls = column[via_[at(s)]];
            const std::int32_t suffix = u == 0 ? 0 : order[(failureRow[cls] & ~Table::marks) / width];
            failure[at(s)] = suffix;
            suffixWithOutputs[at(s)] = hasOutputs(suffix) ? suffix : suffixWithOutputs[at(suffix)];
            if (cls != 0) row[cls] = encoded(s);
        }
    }
}

const KeywordAutomaton::Table* KeywordAutomaton::table(std::size_t textSize) const {
    if (!table_) return nullptr;
    Table& shared = *table_;
    return shared.use.built(textSize, [&] { fillTable(shared); }) ? &shared : nullptr;
}

void KeywordAutomaton::mark(std::string_view bytes, std::vector<bool>& flags) const {
    std::vector<std::int32_t> newlyMarked;
    mark(bytes, flags, newlyMarked);
}

void KeywordAutomaton::mark(std::string_view bytes, std::vector<bool>& flags,
                            std::vector<std::int32_t>& newlyMarked) const {
    static const std::vector<bool> none;
    std::vector<Hit> hits;
    mark(bytes, flags, newlyMarked, none, hits);
}

void KeywordAutomaton::mark(std::string_view bytes, std::vector<bool>& flags, std::vector<std::int32_t>& newlyMarked,
                            const std::vector<bool>& wanted, std::vector<Hit>& hits) const {
    if (bytes.empty() || via_.empty()) return;
    const auto emitRule = [&](std::int32_t rule) {
        const auto number = static_cast<std::size_t>(rule);
        if (number < flags.size() && !flags[number]) {
            flags[number] = true;
            newlyMarked.push_back(rule);
        }
    };
    const auto emitOwn = [&](std::int32_t state) {
        for (std::int32_t o = firstOutput_[at(state)]; o >= 0; o = outputs_[at(o)].next) emitRule(outputs_[at(o)].rule);
    };
    const auto hitsAt = [&](std::int32_t state, std::size_t end) {
        if (state == 0) return;
        for (std::int32_t o = firstOutput_[at(state)]; o >= 0; o = outputs_[at(o)].next) {
            const auto number = static_cast<std::size_t>(outputs_[at(o)].rule);
            if (number < wanted.size() && wanted[number])
                hits.push_back({outputs_[at(o)].rule, static_cast<std::uint32_t>(end)});
        }
    };
    const Table* complete = table(bytes.size());
    if (!complete) {
        // Every keyword that occurs is a path down the trie from where it starts;
        // the root's own rules count wherever some path begins.
        const std::size_t before = hits.size();
        for (std::size_t start = 0; start < bytes.size(); ++start) {
            std::int32_t state = 0;
            for (std::size_t i = start; i < bytes.size(); ++i) {
                const std::uint8_t cls = byteClass[static_cast<unsigned char>(bytes[i])];
                if (cls == 0) break;
                state = edge(state, cls);
                if (state < 0) break;
                if (i == start) emitOwn(0);
                emitOwn(state);
                if (!wanted.empty()) hitsAt(state, i + 1);
            }
        }
        std::stable_sort(hits.begin() + static_cast<std::ptrdiff_t>(before), hits.end(),
                         [](const Hit& a, const Hit& b) { return a.end < b.end; });
        return;
    }
    // A state marks the same rules at each visit: on a long text, where keywords
    // recur, each state's chain is followed once.
    std::vector<bool> followed;
    if (bytes.size() >= longText) followed.assign(complete->stateOfRow.size(), false);
    const auto chainOf = [&](std::size_t row, auto&& onState) {
        for (std::int32_t state = complete->stateOfRow[row]; state >= 0; state = complete->suffixWithOutputs[at(state)])
            onState(state);
    };
    const auto markAt = [&](std::size_t row) {
        if (!followed.empty()) {
            if (followed[row]) return;
            followed[row] = true;
        }
        chainOf(row, emitOwn);
    };
    if (wanted.empty()) {
        walkMarks(*complete, bytes, [&](std::size_t row, std::size_t) { markAt(row); });
        return;
    }
    // Hits are wanted at every visit. Per row: 0 not yet known, 1 no wanted rule
    // on its chain, 2 some.
    std::vector<std::uint8_t> wantedOnChain(complete->stateOfRow.size(), 0);
    walkMarks(*complete, bytes, [&](std::size_t row, std::size_t past) {
        if (wantedOnChain[row] != 1) {
            const std::size_t before = hits.size();
            chainOf(row, [&](std::int32_t state) { hitsAt(state, past); });
            if (wantedOnChain[row] == 0) wantedOnChain[row] = hits.size() > before ? 2 : 1;
        }
        markAt(row);
    });
}

} // namespace mulvo
