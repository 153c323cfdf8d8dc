#pragma once
#include <optional>
#include <string>

#include <QSize>
#include <QString>

#include "store/Clip.h"
#include "store/TokenInfo.h"

// What one clip row draws, prepared once per clip so that a long list lays
// out and paints without looking at the clips' text again: the title cut to
// what two lines can show and its width, the origin line, the masked form,
// a token's expiry and facts, the picture's size from its header.
namespace mulvo::kit {

struct ClipRecord {
    enum class Style { secret, text, link, image, file };

    // A text title keeps this many characters: two lines never show more.
    static constexpr qsizetype titleCharacters = 600;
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
    // The width of the title's first line, and whether the title holds a line break.
    qreal titleWidth = 0;
    bool titleBreaks = false;
    QString time;
    QString origin;
    qreal originWidth = 0;
    // Secrets: the masked form, or eight bullets; what a peek shows; its facts.
    QString masked;
    QString secretText;
    std::optional<TokenInfo> token;
    std::optional<Date> expires;
    // Files: the folder of the first file.
    QString folder;
    std::optional<SharedBytes> image;
    std::optional<QSize> imageSize; // absent for no picture
    bool pictureFailed = false;

    explicit ClipRecord(const Clip& clip);
    // Takes in what may change on a clip already shown: flags, readers, the
    // source's name. The text of a clip never changes.
    void refresh(const Clip& clip);

    bool hasPicture() const { return imageSize && !pictureFailed; }
};

} // namespace mulvo::kit
