#include "platform/Pasteboard.h"

#include <algorithm>
#include <cctype>

#include "base/Hex.h"

namespace mulvo {

// An existing entry of the same type keeps its place and gets the new bytes, and a new type goes
// at the end, so each type appears at most once.
void PasteboardItem::set(std::string_view type, std::string data) {
    for (auto& [name, bytes] : entries) {
        if (name == type) {
            bytes = std::move(data);
            return;
        }
    }
    entries.emplace_back(std::string(type), std::move(data));
}

// The pointer points into entries and stays valid only until entries next changes: an append by
// set() may move it.
const std::string* PasteboardItem::data(std::string_view type) const {
    for (const auto& [name, bytes] : entries)
        if (name == type) return &bytes;
    return nullptr;
}

std::optional<std::string> Pasteboard::string() { return data(PasteboardType::plainText); }

std::vector<std::string> Pasteboard::filePaths() {
    const auto list = data(PasteboardType::uriList);
    return list ? UriList::filePaths(*list) : std::vector<std::string>{};
}

std::optional<std::string> Pasteboard::png() {
    // An empty PNG entry counts as missing, so a non-empty TIFF is converted instead; with neither
    // of them, the result is absent.
    if (auto image = data(PasteboardType::png); image && !image->empty()) return image;
    const auto tiff = data(PasteboardType::tiff);
    if (!tiff || tiff->empty()) return std::nullopt;
    return pngFromTiff(*tiff);
}

namespace {
// RFC 3986 unreserved characters and "/" stay; everything else is escaped.
bool keepsLiteral(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters: in "a%4" (size 3, i = 1), i + 2 = 3 reaches the size,
        // so the whole decode fails rather than keeping half an escape.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, which is '/'.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

bool startsWithCaseless(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}
} // namespace

namespace UriList {

std::string fromPaths(const std::vector<std::string>& paths) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        for (unsigned char c : path) {
            if (keepsLiteral(c)) {
                list += static_cast<char>(c);
            } else {
                list += '%';
                // High nibble, then low, in uppercase hex: a space (0x20) becomes "%20".
                list += digits[c >> 4];
                list += digits[c & 15];
            }
        }
        list += "\r\n";
    }
    return list;
}

std::vector<std::string> filePaths(std::string_view uriList) {
    std::vector<std::string> paths;
    while (!uriList.empty()) {
        const std::size_t end = uriList.find('\n');
        std::string_view line = uriList.substr(0, end);
        // A last line with no '\n' gets npos, which takes the rest of the text and empties
        // uriList, so the loop ends after it.
        uriList = end == std::string_view::npos ? std::string_view() : uriList.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || !startsWithCaseless(line, "file://")) continue;
        line.remove_prefix(7);
        // The authority must be empty or this host's conventional name.
        const std::size_t slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        const std::string_view host = line.substr(0, slash);
        // The caseless prefix test together with the length limit of 9 below accepts only
        // "localhost" in any case, while "localhostx" fails on its length.
        if (!host.empty() && !startsWithCaseless(host, "localhost")) continue;
        if (host.size() > 9) continue;
        std::string_view path = line.substr(slash);
        if (const std::size_t cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
        // A line with a bad escape or a decoded NUL byte is dropped, so there can be fewer paths
        // than file lines.
        if (auto decoded = percentDecode(path); decoded && decoded->find('\0') == std::string::npos)
            paths.push_back(std::move(*decoded));
    }
    return paths;
}

} // namespace UriList

PasteboardItem fileURLsItem(const std::vector<std::string>& paths) {
    PasteboardItem item;
    item.set(PasteboardType::fileURL, UriList::fromPaths(paths));
    return item;
}

} // namespace mulvo
