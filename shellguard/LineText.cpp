#include "shellguard/LineText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/Unicode.h"

namespace mulvo::LineText {

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += '\n';
        text += parts[i];
    }
    return text;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string_view validText(std::string_view bytes, std::string& scratch) {
    if (Unicode::isValidUTF8(bytes)) return bytes;
    scratch = Unicode::repairUTF8(bytes);
    return scratch;
}

void appendText(std::string& text, std::string_view bytes) {
    std::string repaired;
    text.append(validText(bytes, repaired));
}

TextCheck::TextCheck(std::string_view run) : valid_(Unicode::isValidUTF8(run)) {}

std::string_view trimSpacesAndTabs(std::string_view text) {
    // By hand: find_first_not_of with a set of two looks each byte up in the set.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && blank(text[first])) ++first;
    while (end > first && blank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

namespace {

// Whether the eight bytes at `bytes` are all ASCII digits, tested and read
// at once in a 64-bit word; their value into `value`.
bool eightDigits(const char* bytes, std::uint64_t& value) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // 0x30..0x39 in each byte: the high nibble 3, and 3 still once 6 is added.
    if (((word & 0xF0F0F0F0F0F0F0F0U) | (((word + 0x0606060606060606U) & 0xF0F0F0F0F0F0F0F0U) >> 4)) !=
        0x3333333333333333U)
        return false;
    // Pairs of digits, then fours, then the eight, each step one multiplication.
    word = ((word & 0x0F0F0F0F0F0F0F0FU) * 2561) >> 8;
    word = ((word & 0x00FF00FF00FF00FFU) * 6553601) >> 16;
    value = ((word & 0x0000FFFF0000FFFFU) * 42949672960001) >> 32;
    return true;
}

// Whether `text`, of at most 15 bytes, is all digits; their exact value into `whole`.
bool shortDigits(std::string_view text, std::uint64_t& whole) {
    whole = 0;
    std::size_t at = 0;
    for (std::uint64_t eight = 0; text.size() - at >= 8; at += 8) {
        if (!eightDigits(text.data() + at, eight)) return false;
        whole = whole * 100'000'000 + eight;
    }
    for (; at < text.size(); ++at) {
        if (!isDigit(text[at])) return false;
        whole = whole * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    return true;
}

} // namespace

double digitsValue(std::string_view digits) {
    // Up to 15 digits the value is exact either way, and integer steps are
    // the quicker: a timestamp is read on every line of some histories.
    std::uint64_t whole = 0;
    if (digits.size() <= 15) return shortDigits(digits, whole) ? static_cast<double>(whole) : 0;
    double value = 0;
    for (char digit : digits) value = value * 10 + (digit - '0');
    return value;
}

std::optional<double> digitsOnly(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t whole = 0;
    if (text.size() <= 15) return shortDigits(text, whole) ? std::optional(static_cast<double>(whole)) : std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c); })) return std::nullopt;
    return digitsValue(text);
}

} // namespace mulvo::LineText
