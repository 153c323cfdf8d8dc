#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mulvo {

// How a history file is written; each format has its own reader.
enum class HistoryFormat { zsh, bash, fish, reedline, lines, backtick, backslash, xonshJSON, sqlite };

namespace HistoryFormats {
inline constexpr std::array<HistoryFormat, 9> allCases = {
    HistoryFormat::zsh,       HistoryFormat::bash,      HistoryFormat::fish,
    HistoryFormat::reedline,  HistoryFormat::lines,     HistoryFormat::backtick,
    HistoryFormat::backslash, HistoryFormat::xonshJSON, HistoryFormat::sqlite};

// The stored name of a format.
constexpr std::string_view name(HistoryFormat format) {
    constexpr std::array<std::string_view, 9> names = {"zsh",      "bash",      "fish",      "reedline", "lines",
                                                       "backtick", "backslash", "xonshJSON", "sqlite"};
    return names[static_cast<std::size_t>(format)];
}

constexpr std::optional<HistoryFormat> named(std::string_view text) {
    for (HistoryFormat format : allCases)
        if (name(format) == text) return format;
    return std::nullopt;
}
} // namespace HistoryFormats

// How one known history file is read. The table, column and date fields only
// matter for databases: the date column's value times dateScale is seconds since 1970.
struct HistorySource {
    std::string app;
    HistoryFormat format = HistoryFormat::lines;
    std::string table;
    std::string column;
    std::optional<std::string> dateColumn;
    double dateScale = 1.0;

    bool operator==(const HistorySource&) const = default;
};

} // namespace mulvo

template <>
struct std::hash<mulvo::HistorySource> {
    std::size_t operator()(const mulvo::HistorySource& source) const noexcept;
};
