#include "engine/KeywordAutomaton.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace mulvo {

namespace {

std::size_t at(std::int32_t index) { return static_cast<std::size_t>(index); }

} // namespace

// The complete transition table. Each entry is the target's row offset times
// two, plus one when the target has outputs, so a step needs no multiply and no
// look at `outputs`. Class 0 always leads back to the root.
struct KeywordAutomaton::Table {
    static constexpr std::size_t longText = 4096;

    std::atomic<bool> walked{false};
    std::atomic<bool> ready{false};
    std::once_flag once;
    std::vector<std::uint32_t> steps;
};

KeywordAutomaton::KeywordAutomaton() : KeywordAutomaton(std::vector<std::pair<std::string, std::int32_t>>{}) {}
KeywordAutomaton::~KeywordAutomaton() = default;
KeywordAutomaton::KeywordAutomaton(KeywordAutomaton&&) noexcept = default;
KeywordAutomaton& KeywordAutomaton::operator=(KeywordAutomaton&&) noexcept = default;

KeywordAutomaton::KeywordAutomaton(const std::vector<std::pair<std::string, std::int32_t>>& words)
    : table_(std::make_unique<Table>()) {
    // Byte classes numbered by first appearance; class 0 is every other byte.
    int counter = 1;
    std::size_t letters = 0;
    for (const auto& [word, rule] : words) {
        letters += word.size();
        for (unsigned char byte : word) {
            if (byteClass[byte] == 0 && counter < 255) byteClass[byte] = static_cast<std::uint8_t>(counter++);
        }
    }
    classes = counter;
    // ASCII letters match in either case.
    for (int letter = 'A'; letter <= 'Z'; ++letter) byteClass[letter] = byteClass[letter + 0x20];

    // The trie as child and sibling lists while the words go in; states are
    // numbered in the order they appear.
    std::vector<std::int32_t> firstChild{-1};
    std::vector<std::int32_t> nextSibling{-1};
    std::vector<std::uint8_t> via{0};
    firstChild.reserve(letters + 1);
    nextSibling.reserve(letters + 1);
    via.reserve(letters + 1);
    outputs.reserve(letters + 1);
    outputs.emplace_back();
    rootEdges_.fill(-1);
    for (const auto& [word, rule] : words) {
        std::int32_t state = 0;
        for (unsigned char byte : word) {
            const std::uint8_t cls = byteClass[byte];
            std::int32_t child = state == 0 ? rootEdges_[cls] : firstChild[at(state)];
            if (state != 0)
                while (child >= 0 && via[at(child)] != cls) child = nextSibling[at(child)];
            if (child < 0) {
                if (state == 0) rootEdges_[cls] = static_cast<std::int32_t>(outputs.size());
                child = static_cast<std::int32_t>(outputs.size());
                outputs.emplace_back();
                via.push_back(cls);
                firstChild.push_back(-1);
                nextSibling.push_back(firstChild[at(state)]);
                firstChild[at(state)] = child;
            }
            state = child;
        }
        auto& own = outputs[at(state)];
        if (std::find(own.begin(), own.end(), rule) == own.end()) own.push_back(rule);
    }

    // Edges packed per state and sorted by class, by insertion as they are listed.
    const std::size_t states = outputs.size();
    firstEdge.resize(states + 1);
    edgeClasses.resize(states - 1);
    edgeTargets.resize(states - 1);
    std::size_t edges = 0;
    for (std::size_t s = 0; s < states; ++s) {
        const std::size_t begin = edges;
        firstEdge[s] = static_cast<std::int32_t>(begin);
        for (std::int32_t child = firstChild[s]; child >= 0; child = nextSibling[at(child)]) {
            std::size_t j = edges++;
            for (; j > begin && edgeClasses[j - 1] > via[at(child)]; --j) {
                edgeClasses[j] = edgeClasses[j - 1];
                edgeTargets[j] = edgeTargets[j - 1];
            }
            edgeClasses[j] = via[at(child)];
            edgeTargets[j] = child;
        }
    }
    firstEdge[states] = static_cast<std::int32_t>(edges);

    // Failure links, breadth first: a state's suffix is shallower, so its
    // outputs are complete when the state inherits them.
    failure.assign(states, 0);
    breadthFirst_.reserve(states);
    breadthFirst_.push_back(0);
    for (std::size_t head = 0; head < breadthFirst_.size(); ++head) {
        const std::int32_t u = breadthFirst_[head];
        for (std::int32_t e = firstEdge[at(u)]; e < firstEdge[at(u) + 1]; ++e) {
            const std::int32_t s = edgeTargets[at(e)];
            const std::int32_t suffix = u == 0 ? 0 : step(failure[at(u)], edgeClasses[at(e)]);
            failure[at(s)] = suffix;
            const std::vector<std::int32_t>& inherited = outputs[at(suffix)];
            outputs[at(s)].insert(outputs[at(s)].end(), inherited.begin(), inherited.end());
            breadthFirst_.push_back(s);
        }
    }
}

std::int32_t KeywordAutomaton::edge(std::int32_t state, std::uint8_t cls) const {
    if (state == 0) return rootEdges_[cls];
    const auto begin = edgeClasses.begin() + firstEdge[at(state)];
    const auto end = edgeClasses.begin() + firstEdge[at(state) + 1];
    const auto found = std::lower_bound(begin, end, cls);
    return found != end && *found == cls ? edgeTargets[at(static_cast<std::int32_t>(found - edgeClasses.begin()))] : -1;
}

std::int32_t KeywordAutomaton::step(std::int32_t state, std::uint8_t cls) const {
    if (cls == 0) return 0;
    for (;;) {
        const std::int32_t target = edge(state, cls);
        if (target >= 0) return target;
        if (state == 0) return 0;
        state = failure[at(state)];
    }
}

void KeywordAutomaton::fillTable(Table& table) const {
    // Each row is its failure state's row with the state's own edges on top;
    // breadth-first order fills the failure state's row first.
    const auto width = static_cast<std::size_t>(classes);
    const auto encoded = [&](std::int32_t target) {
        return static_cast<std::uint32_t>(at(target) * width * 2 + (outputs[at(target)].empty() ? 0 : 1));
    };
    std::vector<std::uint32_t>& steps = table.steps;
    steps.resize(stateCount() * width);
    for (std::size_t c = 0; c < width; ++c) steps[c] = encoded(0);
    for (const std::int32_t u : breadthFirst_) {
        std::uint32_t* row = steps.data() + at(u) * width;
        if (u != 0) std::memcpy(row, steps.data() + at(failure[at(u)]) * width, width * sizeof(std::uint32_t));
        for (std::int32_t e = firstEdge[at(u)]; e < firstEdge[at(u) + 1]; ++e) {
            if (edgeClasses[at(e)] != 0) row[edgeClasses[at(e)]] = encoded(edgeTargets[at(e)]);
        }
    }
}

const KeywordAutomaton::Table* KeywordAutomaton::table(std::size_t textSize) const {
    if (!table_) return nullptr;
    Table& shared = *table_;
    if (shared.ready.load(std::memory_order_acquire)) return &shared;
    if (!shared.walked.exchange(true, std::memory_order_relaxed) && textSize < Table::longText) return nullptr;
    std::call_once(shared.once, [&] {
        fillTable(shared);
        shared.ready.store(true, std::memory_order_release);
    });
    return &shared;
}

void KeywordAutomaton::mark(std::string_view bytes, std::vector<bool>& flags) const {
    std::vector<std::int32_t> newlyMarked;
    mark(bytes, flags, newlyMarked);
}

void KeywordAutomaton::mark(std::string_view bytes, std::vector<bool>& flags,
                            std::vector<std::int32_t>& newlyMarked) const {
    if (bytes.empty() || outputs.empty()) return;
    const auto emit = [&](std::size_t state) {
        for (std::int32_t rule : outputs[state]) {
            const auto number = static_cast<std::size_t>(rule);
            if (number < flags.size() && !flags[number]) {
                flags[number] = true;
                newlyMarked.push_back(rule);
            }
        }
    };
    const Table* complete = table(bytes.size());
    if (!complete) {
        std::int32_t state = 0;
        for (unsigned char byte : bytes) {
            state = step(state, byteClass[byte]);
            if (!outputs[at(state)].empty()) emit(at(state));
        }
        return;
    }
    const auto width = static_cast<std::size_t>(classes);
    const std::uint32_t* steps = complete->steps.data();
    std::size_t row = 0;
    for (unsigned char byte : bytes) {
        const std::uint32_t next = steps[row + byteClass[byte]];
        row = next >> 1;
        if ((next & 1) != 0) emit(row / width);
    }
}

} // namespace mulvo
