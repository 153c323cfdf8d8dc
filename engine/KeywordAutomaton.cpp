#include "engine/KeywordAutomaton.h"

#include <cstring>

#include "engine/SecondUse.h"

namespace mulvo {

namespace {

std::size_t at(std::int32_t index) { return static_cast<std::size_t>(index); }

} // namespace

// The complete transition table. Each entry is the target's row offset times
// two, plus one when a keyword ends at the target or at one of its suffixes, so
// a step needs no multiply and no look at the outputs. Class 0 always leads back
// to the root.
struct KeywordAutomaton::Table {
    SecondUse use;
    // Columns only for the classes that lead somewhere: classes of letters that
    // only occur in upper case fold away, and a narrow table stays in cache.
    std::array<std::uint8_t, 256> byteColumn{};
    std::size_t width = 1;
    std::vector<std::uint32_t> steps;
    // Per state, the next shorter suffix state at which some keyword ends, or -1:
    // a state's keywords are its own outputs and those along this chain.
    std::vector<std::int32_t> suffixWithOutputs;
};

KeywordAutomaton::KeywordAutomaton() : KeywordAutomaton(Words{}) {}
KeywordAutomaton::~KeywordAutomaton() = default;
KeywordAutomaton::KeywordAutomaton(KeywordAutomaton&&) noexcept = default;
KeywordAutomaton& KeywordAutomaton::operator=(KeywordAutomaton&&) noexcept = default;

KeywordAutomaton::KeywordAutomaton(const Words& words) : KeywordAutomaton(words, Words{}) {}

KeywordAutomaton::KeywordAutomaton(const Words& words, const Words& companions) : table_(std::make_unique<Table>()) {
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
    firstChild_.reserve(letters + 1);
    nextSibling_.reserve(letters + 1);
    via_.reserve(letters + 1);
    firstOutput_.reserve(letters + 1);
    outputs_.reserve(all.size());
    firstChild_.push_back(-1);
    nextSibling_.push_back(-1);
    via_.push_back(0);
    firstOutput_.push_back(-1);
    rootEdges_.fill(-1);
    for (const auto& [word, rule] : all) {
        std::int32_t state = 0;
        for (unsigned char byte : word) {
            const std::uint8_t cls = byteClass[byte];
            std::int32_t child = edge(state, cls);
            if (child < 0) {
                child = static_cast<std::int32_t>(via_.size());
                firstOutput_.push_back(-1);
                via_.push_back(cls);
                firstChild_.push_back(-1);
                nextSibling_.push_back(firstChild_[at(state)]);
                firstChild_[at(state)] = child;
                if (state == 0) rootEdges_[cls] = child;
            }
            state = child;
        }
        std::int32_t* link = &firstOutput_[at(state)];
        while (*link >= 0 && outputs_[at(*link)].rule != rule) link = &outputs_[at(*link)].next;
        if (*link < 0) {
            *link = static_cast<std::int32_t>(outputs_.size());
            outputs_.push_back({rule, -1});
        }
    }
}

bool KeywordAutomaton::canMatch(std::string_view word) const {
    for (unsigned char byte : word)
        if (byteClass[byte] == 0) return false;
    return true;
}

std::int32_t KeywordAutomaton::edge(std::int32_t state, std::uint8_t cls) const {
    if (state == 0) return rootEdges_[cls];
    std::int32_t child = firstChild_[at(state)];
    while (child >= 0 && via_[at(child)] != cls) child = nextSibling_[at(child)];
    return child;
}

void KeywordAutomaton::fillTable(Table& table) const {
    // Breadth first, so a state's failure state (a shorter suffix) is done before
    // it: a row is the failure state's row with the state's own edges on top.
    const std::size_t states = stateCount();
    std::array<std::uint8_t, 256> column{};
    std::size_t width = 1;
    for (std::size_t s = 1; s < states; ++s)
        if (via_[s] != 0 && column[via_[s]] == 0) column[via_[s]] = static_cast<std::uint8_t>(width++);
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
        return static_cast<std::uint32_t>(at(target) * width * 2 + (marks ? 1 : 0));
    };
    std::vector<std::int32_t> failure(states, 0);
    std::vector<std::int32_t> queue{0};
    queue.reserve(states);
    for (std::size_t c = 0; c < width; ++c) steps[c] = encoded(0);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::int32_t u = queue[head];
        std::uint32_t* row = steps.data() + at(u) * width;
        const std::uint32_t* failureRow = steps.data() + at(failure[at(u)]) * width;
        if (u != 0) std::memcpy(row, failureRow, width * sizeof(std::uint32_t));
        for (std::int32_t s = firstChild_[at(u)]; s >= 0; s = nextSibling_[at(s)]) {
            const std::uint8_t cls = column[via_[at(s)]];
            const std::int32_t suffix = u == 0 ? 0 : static_cast<std::int32_t>((failureRow[cls] >> 1) / width);
            failure[at(s)] = suffix;
            suffixWithOutputs[at(s)] = hasOutputs(suffix) ? suffix : suffixWithOutputs[at(suffix)];
            if (cls != 0) row[cls] = encoded(s);
            queue.push_back(s);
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
    const Table* complete = table(bytes.size());
    if (!complete) {
        // Every keyword that occurs is a path down the trie from where it starts;
        // the root's own rules count wherever some path begins.
        for (std::size_t start = 0; start < bytes.size(); ++start) {
            std::int32_t state = 0;
            for (std::size_t i = start; i < bytes.size(); ++i) {
                const std::uint8_t cls = byteClass[static_cast<unsigned char>(bytes[i])];
                if (cls == 0) break;
                state = edge(state, cls);
                if (state < 0) break;
                if (i == start) emitOwn(0);
                emitOwn(state);
            }
        }
        return;
    }
    const std::size_t width = complete->width;
    const std::uint8_t* byteColumn = complete->byteColumn.data();
    const std::uint32_t* steps = complete->steps.data();
    std::size_t row = 0;
    for (unsigned char byte : bytes) {
        const std::uint32_t next = steps[row + byteColumn[byte]];
        row = next >> 1;
        if ((next & 1) == 0) continue;
        for (auto state = static_cast<std::int32_t>(row / width); state >= 0;
             state = complete->suffixWithOutputs[at(state)])
            emitOwn(state);
    }
}

} // namespace mulvo
