// libFuzzer target for the desktop entry reader: any file either describes an
// application or is passed over. The first byte picks the locale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/linux/DesktopEntries.h"

using mulvo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::string_view locales[] = {"", "C", "de_DE.UTF-8", "sr_RS@latin", "pt_BR"};
    const std::string_view locale = locales[data[0] % std::size(locales)];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    for (const auto& [key, value] : mulvo::DesktopEntries::mainGroup(text)) {
        check(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
        check(key.find('=') == std::string::npos);
    }
    const auto entry = mulvo::DesktopEntries::parse(text, "org.example.Fuzz", locale);
    if (!entry) return 0;
    check(entry->id == "org.example.Fuzz");
    for (const std::string& category : entry->categories)
        check(!category.empty() && category.find(';') == std::string::npos);
    return 0;
}
