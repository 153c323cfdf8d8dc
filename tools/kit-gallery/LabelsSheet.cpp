// Labels of a clip: chips of every tone and every clip state, masked text
// whole and elided, kind badges, source icons, token facts and expiry notes.
#include <QPainter>

#include "GalleryModel.h"
#include "Sheet.h"
#include "store/KeyMaterial.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ExpiryNote.h"
#include "ui/kit/Font.h"
#include "ui/kit/KindBadge.h"
#include "ui/kit/MaskedText.h"
#include "ui/kit/SecretChip.h"
#include "ui/kit/SourceIcon.h"
#include "ui/kit/TokenFacts.h"
#include "watch/Watcher.h"
#include "ui/kit/Utf8.h"

namespace mulvo::gallery {
namespace {

using kit::Chip;
using kit::Font::ui;

constexpr int width = 760;
constexpr int margin = 28;

int caption(QPainter& painter, Theme t, int y, const QString& text) {
    return gallery::caption(painter, t, margin, y, text);
}

// A note under an item.
void note(QPainter& painter, Theme t, qreal x, qreal y, const QString& text) {
    painter.setFont(ui(11));
    painter.setPen(t.ink3());
    painter.drawText(QPointF(x, y), text);
}

Clip clipOf(ClipKind kind, bool secret, std::optional<std::string> app = std::nullopt) {
    Clip clip;
    clip.id = Uuid::random();
    clip.kind = kind;
    if (secret) clip.secretKind = "GitHub token";
    if (app) clip.source = AppRef{"Notes", std::move(app)};
    return clip;
}

int paintChips(QPainter& painter, Theme t, int y) {
    const std::pair<const char*, Chip::Tone> tones[] = {{"good", Chip::Tone::good},
                                                        {"warn", Chip::Tone::warn},
                                                        {"accent", Chip::Tone::accent},
                                                        {"plain", Chip::Tone::plain},
                                                        {"quiet", Chip::Tone::quiet}};
    qreal x = margin;
    for (const auto& [name, tone] : tones) {
        const QString text = QStringLiteral("Chip %1").arg(QString::fromLatin1(name));
        Chip::paint(painter, QRectF(x, y, 0, 24), text, tone, t);
        x += Chip::size(text).width() + 12;
    }
    y += 36;

    // Every state of a clip, as the clip row shows it.
    GalleryModel& gallery = GalleryModel::get();
    Watcher& watcher = gallery.model->watcher();
    Clip onBoard = clipOf(ClipKind::text, true);
    watcher.preview(onBoard, 60);
    Clip overheard = clipOf(ClipKind::text, true);
    overheard.readers = {{AppRef{"Slack", std::nullopt}, Date{}, true}, {AppRef{"Zoom", std::nullopt}, Date{}, true}};
    Clip pasted = clipOf(ClipKind::text, true);
    pasted.pastes = 2;
    Clip wiped = clipOf(ClipKind::text, true);
    wiped.cleared = true;
    Clip pinned = clipOf(ClipKind::link, false);
    pinned.pinned = true;
    Clip hushed = clipOf(ClipKind::text, true);
    x = margin;
    for (const Clip* clip : {&overheard, &onBoard, &pasted, &wiped, &pinned, &hushed}) {
        const auto label = kit::SecretChip::chip(*clip, watcher);
        if (!label) continue;
        Chip::paint(painter, QRectF(x, y, 0, 24), qs(label->text), label->tone, t);
        x += Chip::size(qs(label->text)).width() + 12;
    }
    return y + 40;
}

int paintMasked(QPainter& painter, Theme t, int y) {
    const QString shortKey = QStringLiteral("ghp_••••••••Xb2Q");
    const QString longKey = QStringLiteral("sk-proj-A1b2••••••••••••••••••••••••••••••••••••••••••••••••••••9zQw");
    const QSizeF whole = kit::MaskedText::size(shortKey);
    kit::MaskedText::paint(painter, QRectF(QPointF(margin, y), whole), shortKey, t);
    const QRectF narrow(margin + whole.width() + 24, y, 220, whole.height());
    kit::MaskedText::paint(painter, narrow, longKey, t);
    kit::MaskedText::paint(painter, QRectF(narrow.right() + 24, y, 90, whole.height()), longKey, t);
    note(painter, t, margin, y + whole.height() + 16, QStringLiteral("whole"));
    note(painter, t, narrow.left(), y + whole.height() + 16, QStringLiteral("220 px, middle elided"));
    note(painter, t, narrow.right() + 24, y + whole.height() + 16, QStringLiteral("90 px"));
    return y + static_cast<int>(whole.height()) + 32;
}

int paintBadges(QPainter& painter, Theme t, int y) {
    qreal x = margin;
    for (const qreal size : {24.0, 34.0}) {
        for (const ClipKind kind : {ClipKind::text, ClipKind::link, ClipKind::image, ClipKind::file}) {
            kit::KindBadge::paint(painter, QRectF(x, y + 34 - size, size, size), kind, false, t);
            x += size + 12;
        }
        kit::KindBadge::paint(painter, QRectF(x, y + 34 - size, size, size), ClipKind::text, true, t);
        x += size + 32;
    }
    note(painter, t, margin, y + 52, QStringLiteral("24: text, link, image, file, secret"));
    note(painter, t, margin + 5 * 36 + 20, y + 52, QStringLiteral("34"));
    return y + 68;
}

int paintSourceIcons(QPainter& painter, Theme t, int y) {
    GalleryModel& gallery = GalleryModel::get();
    const std::string app = GalleryModel::appID;
    const struct {
        Clip clip;
        const char* label;
    } icons[] = {
        {clipOf(ClipKind::text, false, app), "app icon"},
        {clipOf(ClipKind::link, false), "no app icon"},
        {clipOf(ClipKind::text, true, app), "secret"},
        {clipOf(ClipKind::text, true), "secret, no icon"},
        {clipOf(ClipKind::file, false, "org.example.Gone"), "app gone"},
    };
    qreal x = margin + 8;
    for (const auto& icon : icons) {
        const QIcon found = gallery.icons->icon(icon.clip.source ? icon.clip.source->bundleID : std::nullopt);
        // On a card, where rows sit, so the corner badge's ring shows.
        painter.fillRect(QRectF(x - 8, y - 8, 54, 54), t.card());
        kit::SourceIcon::paint(painter, QRectF(x, y, 34, 34), icon.clip.kind, icon.clip.isSecret(), found, t);
        note(painter, t, x - 8, y + 62, QString::fromLatin1(icon.label));
        x += 120;
    }
    return y + 80;
}

int paintFacts(QPainter& painter, Theme t, int y) {
    GalleryModel& gallery = GalleryModel::get();
    const double now = std::chrono::duration<double>(gallery.clock.now().time_since_epoch()).count();
    const std::string header = R"({"alg":"RS256","typ":"JWT","kid":"k1"})";
    const std::string claims = R"("iss":"https://login.example.com","sub":"dev@example.com",)"
                               R"("aud":"api","scope":"repo read:org write:packages admin:public_key)"
                               R"( gist notifications user:email delete_repo")";
    const std::string expiring =
        test::jwt(header, "{" + claims + ",\"exp\":" + std::to_string(static_cast<long long>(now + 7200)) + "}");
    const std::string lasting = test::jwt(header, "{" + claims + "}");
    const std::string key = test::pem(test::rsaKey(2048).get(), test::PemForm::pkcs8Encrypted);
    constexpr int boxWidth = 340;
    int tallest = 0;
    qreal x = margin;
    for (const std::string* text : {&expiring, &lasting}) {
        const auto info = TokenInfo::read(*text);
        if (!info) continue;
        kit::TokenFacts facts(*info, gallery.clock);
        tallest = std::max(tallest, paintWidget(painter, t, facts, x, y, boxWidth));
        x += boxWidth + 24;
    }
    y += tallest + 24;
    if (const auto info = TokenInfo::read(key)) {
        kit::TokenFacts facts(*info, gallery.clock);
        y += paintWidget(painter, t, facts, margin, y, boxWidth) + 24;
    }

    // Expiry notes: valid, run out, and none for a plain secret.
    x = margin;
    for (const double in : {90.0, 7200.0, 3 * 86400.0, -300.0}) {
        Clip clip = clipOf(ClipKind::text, true);
        clip.text = "Bearer " + test::jwt(header, "{\"exp\":" + std::to_string(static_cast<long long>(now + in)) + "}");
        kit::ExpiryNote expiry(gallery.clock);
        expiry.setClip(clip);
        paintWidget(painter, t, expiry, x, y, expiry.sizeHint().width());
        x += expiry.sizeHint().width() + 28;
    }
    return y + 36;
}

int paintLabels(QPainter& painter, Theme t) {
    int y = title(painter, t, margin, QStringLiteral("Labels")) + 4;
    y = paintChips(painter, t, caption(painter, t, y, QStringLiteral("Chips: tones, then clip states")));
    y = paintMasked(painter, t, caption(painter, t, y, QStringLiteral("Masked text")));
    y = paintBadges(painter, t, caption(painter, t, y, QStringLiteral("Kind badges")));
    y = paintSourceIcons(painter, t, caption(painter, t, y + 8, QStringLiteral("Source icons")) + 8);
    return paintFacts(painter, t, caption(painter, t, y, QStringLiteral("Token facts and expiry notes"))) + 16;
}

} // namespace

Sheet labelsSheet() { return {QStringLiteral("labels"), width, &paintLabels}; }

} // namespace mulvo::gallery
