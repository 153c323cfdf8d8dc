#include "engine/KeywordAutomaton.h"

#include <algorithm>
#include <deque>

namespace mulvo {

KeywordAutomaton::KeywordAutomaton(const std::vector<std::pair<std::string, std::int32_t>>& words) {
    // Byte classes numbered by first appearance; class 0 is every other byte.
    int counter = 1;
    for (const auto& [word, rule] : words) {
        for (unsigned char byte : word) {
            if (byteClass[byte] == 0 && counter < 255) byteClass[byte] = static_cast<std::uint8_t>(counter++);
        }
    }
    classes = counter;
    // ASCII letters match in either case.
    for (int letter = 'A'; letter <= 'Z'; ++letter) byteClass[letter] = byteClass[letter + 0x20];

    const auto width = static_cast<std::size_t>(classes);
    constexpr std::int32_t noEdge = -1;
    std::vector<std::int32_t> trie(width, noEdge);
    outputs.assign(1, {});
    for (const auto& [word, rule] : words) {
        std::size_t state = 0;
        for (unsigned char byte : word) {
            std::int32_t& edge = trie[state * width + byteClass[byte]];
            if (edge == noEdge) {
                edge = static_cast<std::int32_t>(outputs.size());
                outputs.emplace_back();
                trie.resize(trie.size() + width, noEdge);
            }
            state = static_cast<std::size_t>(trie[state * width + byteClass[byte]]);
        }
        auto& own = outputs[state];
        if (std::find(own.begin(), own.end(), rule) == own.end()) own.push_back(rule);
    }

    // Failure links, breadth first, folded into a complete transition table.
    const std::size_t states = outputs.size();
    next.assign(states * width, 0);
    std::vector<std::int32_t> failure(states, 0);
    std::deque<std::int32_t> queue;
    for (std::size_t c = 0; c < width; ++c) {
        const std::int32_t target = trie[c];
        if (target != noEdge) {
            next[c] = target;
            queue.push_back(target);
        }
    }
    while (!queue.empty()) {
        const auto u = static_cast<std::size_t>(queue.front());
        queue.pop_front();
        const auto f = static_cast<std::size_t>(failure[u]);
        if (f != u) {
            const std::vector<std::int32_t> inherited = outputs[f];
            outputs[u].insert(outputs[u].end(), inherited.begin(), inherited.end());
        }
        for (std::size_t c = 0; c < width; ++c) {
            const std::int32_t s = trie[u * width + c];
            if (s != noEdge) {
                failure[static_cast<std::size_t>(s)] = next[f * width + c];
                next[u * width + c] = s;
                queue.push_back(s);
            } else {
                next[u * width + c] = next[f * width + c];
            }
        }
    }
    // Class 0 always leads back to the root.
    for (std::size_t s = 0; s < states; ++s) next[s * width] = 0;

    steps.resize(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) {
        const auto target = static_cast<std::size_t>(next[i]);
        steps[i] = static_cast<std::uint32_t>(target * width * 2 + (outputs[target].empty() ? 0 : 1));
    }
}

void KeywordAutomaton::mark(std::string_view bytes, std::vector<bool>& flags) const {
    std::vector<std::int32_t> newlyMarked;
    mark(bytes, flags, newlyMarked);
}

void KeywordAutomaton::mark(std::string_view bytes, std::vector<bool>& flags,
                            std::vector<std::int32_t>& newlyMarked) const {
    if (bytes.empty() || steps.empty()) return;
    const auto width = static_cast<std::size_t>(classes);
    const std::uint32_t* table = steps.data();
    std::size_t row = 0;
    for (unsigned char byte : bytes) {
        const std::uint32_t step = table[row + byteClass[byte]];
        row = step >> 1;
        if ((step & 1) == 0) continue;
        for (std::int32_t rule : outputs[row / width]) {
            const auto number = static_cast<std::size_t>(rule);
            if (number < flags.size() && !flags[number]) {
                flags[number] = true;
                newlyMarked.push_back(rule);
            }
        }
    }
}

} // namespace mulvo
