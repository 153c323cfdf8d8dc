#pragma once
#include <optional>
#include <string>

#include <QFontMetricsF>
#include <QSize>
#include <QString>
#include <QStringList>

#include "store/Clip.h"
#include "store/TokenInfo.h"

// What one clip row draws, prepared once per clip so that a long list lays
// out and paints without looking at the clips' text again: the title cut to
// what two lines can show and its width, the origin line, the masked form,
// a token's expiry and facts, the picture's size from its header.
namespace mulvo::kit {

class DayWords;

struct ClipRecord {
    enum class Style { secret, text, link, image, file };

    // A text title keeps this many characters: two lines never show more.
    static constexpr qsizetype titleCharacters = 600;
    // A text title's width is measured over at most this many characters of
    // its first line: wider than any column, even in the narrowest letters.
    static constexpr qsizetype measuredCharacters = 250;
    // A longer link keeps its first and last linkEnd characters.
    static constexpr qsizetype linkCharacters = 2000;
    static constexpr qsizetype linkEnd = 1000;
    // A revealed secret lays out at most this many characters.
    static constexpr qsizetype revealedCharacters = 2000;

    // The clip without its text and picture: what the chip, the buttons and
    // the menu read.
    Clip bare;
    Style style = Style::text;
    QString title;
    // Text: the width of the title's first line, and whether the title holds a line break.
    qreal titleWidth = 0;
    bool titleBreaks = false;
    QString time;
    QString origin;
    qreal originWidth = 0;
    // Secrets: the masked form, or eight bullets; what a peek shows.
    QString masked;
    QString secretText;
    // Files: the folder of the first file.
    QString folder;
    std::optional<SharedBytes> image;
    std::optional<QSize> imageSize; // absent for no picture
    bool pictureFailed = false;
    // The title as last laid out, and the width it was laid out for.
    struct ShownTitle {
        qreal width = -1;
        QStringList lines;
    };
    mutable ShownTitle shownTitle;

    // What making many records at once shares: the faces' metrics and the
    // wording of times, each costly to look up per record.
    struct Context {
        QFontMetricsF secretTitle, textTitle, otherTitle, origin;
        DayWords& words;

        static Context current();
        const QFontMetricsF& title(Style of) const;
    };

    ClipRecord(const Clip& clip, const Context& context);
    // Takes in what may change on a clip already shown: flags, readers, the
    // source's name. The text of a clip never changes.
    void refresh(const Clip& clip, const Context& context);

    // A secret's token facts and expiry, read from its whole text at the
    // first ask (a peek, a paint of its row), not for every record made.
    const std::optional<TokenInfo>& token() const;
    std::optional<Date> expiry() const;

    bool hasPicture() const { return imageSize && !pictureFailed; }

private:
    struct Token {
        std::optional<TokenInfo> info;
        std::optional<Date> expires;
    };
    const Token& read() const;
    // A secret's whole text, kept for that first read.
    std::string secretWhole_;
    mutable std::optional<Token> token_;
};

} // namespace mulvo::kit
