#include "shellguard/LineText.h"

#include <cstdint>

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

std::string_view trimSpacesAndTabs(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

double digitsValue(std::string_view digits) {
    // Up to 15 digits the value is exact either way, and integer steps are
    // the quicker: a timestamp is read on every line of some histories.
    if (digits.size() <= 15) {
        std::uint64_t whole = 0;
        for (char digit : digits) whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
        return static_cast<double>(whole);
    }
    double value = 0;
    for (char digit : digits) value = value * 10 + (digit - '0');
    return value;
}

} // namespace mulvo::LineText
