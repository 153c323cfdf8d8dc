#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace mulvo {

// The pages of the main window, in sidebar order.
enum class Page { today, history, leaks, shell, settings };

// The user's appearance choice.
enum class Appearance { system, day, night };

// One choice's stored name and title; a page also has an icon.
struct PageInfo {
    Page value;
    std::string_view id;
    std::string_view title;
    std::string_view icon; // the name of its icon in resources/Icons
};

struct AppearanceInfo {
    Appearance value;
    std::string_view id;
    std::string_view title;
};

inline constexpr std::array<PageInfo, 5> pages{{
    {Page::today, "today", "Today", "calendar-blank"},
    {Page::history, "history", "Clipboard", "clipboard-text"},
    {Page::leaks, "leaks", "Overheard", "ear"},
    {Page::shell, "shell", "Terminals", "terminal-window"},
    {Page::settings, "settings", "Settings", "gear-six"},
}};

inline constexpr std::array<AppearanceInfo, 3> appearances{{
    {Appearance::system, "system", "Match system"},
    {Appearance::day, "day", "Paper"},
    {Appearance::night, "night", "Night"},
}};

inline constexpr const PageInfo& info(Page page) { return pages[static_cast<std::size_t>(page)]; }
inline constexpr const AppearanceInfo& info(Appearance appearance) {
    return appearances[static_cast<std::size_t>(appearance)];
}

// The value stored under `id` in a table above; absent for any other text.
template <class Info, std::size_t count>
constexpr std::optional<decltype(Info::value)> named(const std::array<Info, count>& table, std::string_view id) {
    for (const Info& entry : table)
        if (entry.id == id) return entry.value;
    return std::nullopt;
}

} // namespace mulvo
