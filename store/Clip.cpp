/*
 * Names clip kinds as strings and derives a clip's title and search text. A clip with a secretKind
 * shows and is searched by that kind, never by its text. Text and link clips are titled by their
 * first line from Unicode::nonEmptyLines, trimmed and cut to 200 characters, and file clips by
 * their file names.
 */
#include "store/Clip.h"

#include "base/Unicode.h"

#include <array>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace mulvo {

namespace {
// kindName and kindNamed index this array by ClipKind's numeric value, so its order must follow
// the enum.
constexpr std::array<std::string_view, 4> kindNames = {"text", "link", "image", "file"};
constexpr std::size_t titleLength = 200;

// The first `count` user-perceived characters.
std::string_view prefixCharacters(std::string_view text, std::size_t count) {
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If ICU fails, or the text has no more than count characters, the whole text is returned.
    std::size_t end = text.size();
    if (U_SUCCESS(status)) {
        characters->setText(ut, status);
        int32_t boundary = characters->first();
        for (std::size_t n = 0; n < count && boundary != icu::BreakIterator::DONE; ++n) boundary = characters->next();
        // next reaches DONE only when the text ends first.
        if (boundary != icu::BreakIterator::DONE) end = static_cast<std::size_t>(boundary);
    }
    utext_close(ut);
    return text.substr(0, end);
}

std::string fileTitle(std::string_view paths) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    // Using <= lets the empty final piece after a trailing newline be visited, where it is then
    // skipped.
    while (start <= paths.size()) {
        std::size_t end = paths.find('\n', start);
        if (end == std::string_view::npos) end = paths.size();
        std::string_view piece = paths.substr(start, end - start);
        if (!piece.empty()) {
            // The last path component; a trailing slash does not make it empty.
            while (piece.size() > 1 && piece.back() == '/') piece.remove_suffix(1);
            const std::size_t slash = piece.rfind('/');
            // A lone "/" is kept as its own name.
            names.push_back(slash == std::string_view::npos || piece.size() == 1 ? piece : piece.substr(slash + 1));
        }
        start = end + 1;
    }
    if (names.empty()) return "File";
    if (names.size() == 1) return std::string(names[0]);
    // "/a/b/\n/c/d.txt" gives "b and 1 more".
    return std::string(names[0]) + " and " + std::to_string(names.size() - 1) + " more";
}
} // namespace

std::string_view kindName(ClipKind kind) { return kindNames[static_cast<std::size_t>(kind)]; }

std::optional<ClipKind> kindNamed(std::string_view name) {
    for (std::size_t i = 0; i < kindNames.size(); ++i)
        if (kindNames[i] == name) return static_cast<ClipKind>(i);
    return std::nullopt;
}

std::string Clip::title() const {
    if (secretKind) return *secretKind;
    switch (kind) {
    case ClipKind::text:
    case ClipKind::link: {
        const std::vector<std::string_view> lines =
            Unicode::nonEmptyLines(text ? std::string_view(*text) : std::string_view());
        return std::string(prefixCharacters(Unicode::trimBlanks(lines.empty() ? "" : lines.front()), titleLength));
    }
    case ClipKind::image: return "Image";
    case ClipKind::file: return fileTitle(text.value_or(""));
    }
    return {};
}

std::string Clip::searchable() const {
    std::vector<std::string_view> words;
    if (secretKind) {
        words.push_back(*secretKind);
        if (source) words.push_back(source->name);
        // A secret clip's text is left out, so a search never matches on the secret itself.
        words.push_back("secret");
    } else {
        if (text) words.push_back(*text);
        if (source) words.push_back(source->name);
        if (kind == ClipKind::image) words.push_back("image");
    }
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    // The joined words are lowercased as a whole.
    return Unicode::lower(joined);
}

} // namespace mulvo
