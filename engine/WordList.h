#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace mulvo {

// A fixed list of words kept as one block of text and where each word starts.
// A table of string_views holds a pointer per word, and mulvo-check, a
// position-independent program, fixes every such pointer up at each start, in
// a private copy of each page that holds one. This holds none. Made at compile
// time by wordList("a", "bc", ...).
template <std::size_t Count, std::size_t Bytes>
class WordList {
public:
    consteval explicit WordList(const std::array<std::string_view, Count>& words) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < Count; ++i) {
            starts_[i] = static_cast<std::uint16_t>(at);
            for (const char c : words[i]) text_[at++] = c;
            lengths_ |= lengthBit(words[i].size());
        }
        starts_[Count] = static_cast<std::uint16_t>(at);
    }

    static constexpr std::size_t size() { return Count; }
    // False only when no word has this many bytes: most words looked up are
    // ruled out by their length alone.
    constexpr bool mayHoldLength(std::size_t bytes) const { return (lengths_ & lengthBit(bytes)) != 0; }
    constexpr std::string_view operator[](std::size_t i) const {
        return {text_.data() + starts_[i], static_cast<std::size_t>(starts_[i + 1] - starts_[i])};
    }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        constexpr Iterator() = default;
        constexpr Iterator(const WordList* list, std::size_t at) : list_(list), at_(at) {}
        constexpr std::string_view operator*() const { return (*list_)[at_]; }
        constexpr Iterator& operator++() {
            ++at_;
            return *this;
        }
        constexpr Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        constexpr bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        const WordList* list_ = nullptr;
        std::size_t at_ = 0;
    };
    constexpr Iterator begin() const { return {this, 0}; }
    constexpr Iterator end() const { return {this, Count}; }

private:
    static_assert(Bytes < 65536, "offsets are 16 bits");
    static constexpr std::uint64_t lengthBit(std::size_t bytes) {
        return std::uint64_t{1} << (bytes < 63 ? bytes : 63);
    }
    std::array<char, Bytes> text_{};
    std::array<std::uint16_t, Count + 1> starts_{};
    std::uint64_t lengths_ = 0;
};

template <std::size_t... Sizes>
consteval auto wordList(const char (&... words)[Sizes]) {
    return WordList<sizeof...(Sizes), ((Sizes - 1) + ... + 0)>({std::string_view(words, Sizes - 1)...});
}

} // namespace mulvo
