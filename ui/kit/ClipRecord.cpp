/*
 * Prepares a ClipRecord from a clip so that rows later lay out and paint without decoding its text
 * again. Titles are cut to a character budget by decoding only as many bytes as that budget can
 * need, long links keep just their two ends, and files keep the first file's folder. A bare copy
 * keeps the clip's flags without its text or picture. A secret's token facts and expiry are read
 * only on first ask, and refresh takes in changed flags but rebuilds the origin line only when the
 * source changed.
 */
#include "ui/kit/ClipRecord.h"

#include <QFontMetricsF>

#include "ui/kit/ClipRowLook.h"
#include "ui/kit/DayWords.h"
#include "ui/kit/ExpiryNote.h"
#include "ui/kit/Thumbnails.h"

namespace mulvo::kit {
namespace {

QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// At most `characters` characters of `text`, decoded from no more bytes
// than they can take.
QString head(std::string_view text, qsizetype characters) {
    // UTF-8 spends at most 4 bytes on a character, so 600 characters never need more than 2400
    // bytes; a sequence cut at that limit decodes beyond what left() keeps.
    constexpr std::size_t maxBytesPerCharacter = 4;
    const std::size_t bytes = std::min(text.size(), static_cast<std::size_t>(characters) * maxBytesPerCharacter);
    return utf8(text.substr(0, bytes)).left(characters);
}

QString linkTitle(std::string_view text) {
    constexpr std::size_t endBytes = 4 * ClipRecord::linkEnd;
    // A text no longer than both ends' bytes is decoded whole; a longer one has only its first and
    // last 4000 bytes decoded, however long the link.
    if (text.size() <= 2 * endBytes) {
        QString whole = utf8(text);
        if (whole.size() <= ClipRecord::linkCharacters) return whole;
        // The ends are joined with nothing between them: a 2500-character link keeps characters 0
        // to 999 and 1500 to 2499.
        return whole.left(ClipRecord::linkEnd) + whole.right(ClipRecord::linkEnd);
    }
    return utf8(text.substr(0, endBytes)).left(ClipRecord::linkEnd) +
           utf8(text.substr(text.size() - endBytes)).right(ClipRecord::linkEnd);
}

QString folderOf(const std::string& paths) {
    // One path per line; empty pieces, such as the one between the CR and LF of a CRLF, are
    // skipped, and the first path decides.
    for (std::size_t start = 0; start < paths.size();) {
        std::size_t end = paths.find_first_of("\r\n", start);
        if (end == std::string::npos) end = paths.size();
        if (end > start) {
            QString first = utf8(std::string_view(paths).substr(start, end - start));
            while (first.size() > 1 && first.endsWith(u'/')) first.chop(1);
            const qsizetype slash = first.lastIndexOf(u'/');
            return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : first.left(slash);
        }
        start = end + 1;
    }
    return {};
}

Clip bareOf(const Clip& clip) {
    Clip bare;
    bare.id = clip.id;
    bare.date = clip.date;
    bare.kind = clip.kind;
    bare.secretKind = clip.secretKind;
    bare.masked = clip.masked;
    bare.source = clip.source;
    bare.pinned = clip.pinned;
    bare.readers = clip.readers;
    bare.cleared = clip.cleared;
    bare.pastes = clip.pastes;
    bare.putBack = clip.putBack;
    bare.mixed = clip.mixed;
    bare.once = clip.once;
    return bare;
}

ClipRecord::Style styleOf(const Clip& clip) {
    // Secrecy is checked before kind, so a secret link still draws as a secret.
    if (clip.isSecret()) return ClipRecord::Style::secret;
    switch (clip.kind) {
    case ClipKind::text: break;
    case ClipKind::link: return ClipRecord::Style::link;
    case ClipKind::image: return ClipRecord::Style::image;
    case ClipKind::file: return ClipRecord::Style::file;
    }
    return ClipRecord::Style::text;
}

QString titleOf(const Clip& clip, ClipRecord::Style style) {
    const std::string_view text = clip.text ? std::string_view(*clip.text) : std::string_view();
    switch (style) {
    // A secret's title is the name of its kind, never its text, or Secret when the kind is
    // unknown.
    case ClipRecord::Style::secret: return utf8(clip.secretKind.value_or("Secret"));
    case ClipRecord::Style::text: return head(text, ClipRecord::titleCharacters);
    case ClipRecord::Style::link: return linkTitle(text).replace(u'\n', u' ').replace(u'\r', u' ');
    case ClipRecord::Style::image: return QStringLiteral("Image");
    case ClipRecord::Style::file: return utf8(clip.title());
    }
    return {};
}

} // namespace

ClipRecord::Context ClipRecord::Context::current() {
    using namespace ClipRowLook;
    // Link, image and file titles share one set of metrics, since titleFont gives them one face.
    return {QFontMetricsF(titleFont(Style::secret)), QFontMetricsF(titleFont(Style::text)),
            QFontMetricsF(titleFont(Style::link)), QFontMetricsF(originFont()), DayWords::current()};
}

const QFontMetricsF& ClipRecord::Context::title(Style of) const {
    switch (of) {
    case Style::secret: return secretTitle;
    case Style::text: return textTitle;
    case Style::link:
    case Style::image:
    case Style::file: break;
    }
    return otherTitle;
}

ClipRecord::ClipRecord(const Clip& clip, const Context& context)
    : bare(bareOf(clip)),
      style(styleOf(clip)),
      title(titleOf(clip, style)),
      time(utf8(context.words.time(icuDate(secondsSince1970(clip.date))))) {
    if (style == Style::text) {
        const qsizetype lineEnd = title.indexOf(u'\n');
        titleBreaks = lineEnd >= 0;
        // The width covers the first line, and at most 250 characters of it: a title broken after
        // 40 characters is measured over those 40.
        titleWidth = context.textTitle.horizontalAdvance(
            title.left(std::min(titleBreaks ? lineEnd : title.size(), measuredCharacters)));
    }
    if (clip.isSecret()) {
        // Without the clip's own masked form, every secret gets the same eight bullets.
        masked = clip.masked ? utf8(*clip.masked) : QStringLiteral("••••••••");
        if (clip.text) {
            secretText = head(*clip.text, revealedCharacters);
            secretWhole_ = *clip.text;
        }
    } else if (clip.kind == ClipKind::file && clip.text) {
        folder = folderOf(*clip.text);
    } else if (clip.kind == ClipKind::image && clip.image) {
        image = clip.image;
        imageSize = Thumbnails::headerSize(*clip.image);
    }
    // origin is still empty here, so refresh builds the origin line and its width.
    refresh(clip, context);
}

const ClipRecord::Token& ClipRecord::read() const {
    // token_ is mutable and filled at the first call; ExpiryNote reads a clip made of the bare
    // fields and the whole text.
    if (!token_) {
        Clip text = bare;
        text.text = secretWhole_;
        token_ = Token{TokenInfo::read(secretWhole_), ExpiryNote::expiry(text)};
    }
    return *token_;
}

const std::optional<TokenInfo>& ClipRecord::token() const { return read().info; }

std::optional<Date> ClipRecord::expiry() const {
    if (secretText.isEmpty()) return std::nullopt;
    return read().expires;
}

void ClipRecord::refresh(const Clip& clip, const Context& context) {
    // Flags are always taken anew; the origin keeps the time formatted at construction, whatever
    // source it names.
    const bool renamed = origin.isEmpty() || bare.source != clip.source;
    bare = bareOf(clip);
    if (!renamed) return;
    origin = clip.source ? utf8(clip.source->name) + QStringLiteral(" · ") + time : time;
    originWidth = context.origin.horizontalAdvance(origin);
}

} // namespace mulvo::kit
