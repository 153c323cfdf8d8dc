#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers the history readers share.
namespace mulvo::LineText {

// The parts joined with line feeds.
std::string joined(const std::vector<std::string>& parts);
// Every occurrence of `from`, left to right and never overlapping, replaced by `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
// The bytes as text, each invalid UTF-8 sequence replaced by U+FFFD. History
// is nearly always valid already, so the bytes are checked first and only
// repaired when they must be: a view of `bytes` itself, or of `scratch`.
std::string_view validText(std::string_view bytes, std::string& scratch);
// The same added to `text`, in the storage it has.
void appendText(std::string& text, std::string_view bytes);

// The UTF-8 check done once for a whole run of lines: when the run is valid,
// so is every part of it cut at ASCII bytes (line feeds, the readers' marks),
// which then needs no check of its own.
class TextCheck {
public:
    explicit TextCheck(std::string_view run);
    std::string_view validText(std::string_view bytes, std::string& scratch) const {
        return valid_ ? bytes : LineText::validText(bytes, scratch);
    }
    void appendText(std::string& text, std::string_view bytes) const {
        if (valid_)
            text.append(bytes);
        else
            LineText::appendText(text, bytes);
    }

private:
    bool valid_;
};

// Without spaces and tabs at both ends.
std::string_view trimSpacesAndTabs(std::string_view text);

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a run of ASCII digits; infinity for a run too long for a double.
double digitsValue(std::string_view digits);
// The same, or nothing unless `text` is a non-empty run of digits.
std::optional<double> digitsOnly(std::string_view text);

} // namespace mulvo::LineText
