#include "engine/Lower.h"

namespace mulvo {

Lower::Lower(std::string_view text) : bytes(text) {
    unsigned char high = 0;
    for (char& c : bytes) {
        high |= static_cast<unsigned char>(c);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    ascii = (high & 0x80) == 0;
}

std::optional<std::size_t> Lower::find(std::string_view needle, std::size_t from) const {
    if (from >= bytes.size()) return std::nullopt;
    const std::size_t at = std::string_view(bytes).find(needle, from);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

TextRange Lower::line(std::size_t at) const {
    const std::string_view view(bytes);
    if (at > view.size()) at = view.size();
    const std::size_t before = at == 0 ? std::string_view::npos : view.rfind('\n', at - 1);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t after = view.find('\n', at);
    const std::size_t end = after == std::string_view::npos ? view.size() : after + 1;
    return {start, end};
}

} // namespace mulvo
