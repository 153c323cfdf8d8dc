/*
 * Finds the expiry of a secret clip's token and turns it, against the clock's present time, into a
 * line of text and a colour role. setClip reads the expiry date once; current() rebuilds the note
 * from that date at every size query and paint, so the wording follows the clock without storing
 * any text. The widget is hidden, and its size hint is zero, whenever the clip has no expiry.
 */
#include "ui/kit/ExpiryNote.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "base/Unicode.h"
#include "platform/Clock.h"
#include "store/TokenInfo.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/TextLine.h"

namespace mulvo::kit {
namespace {

std::string withoutLeft(std::string text) {
    constexpr std::string_view left = " left";
    // Searching again from `at` after each erase removes every occurrence, including one that the
    // erase itself closes up into place.
    for (auto at = text.find(left); at != std::string::npos; at = text.find(left, at)) text.erase(at, left.size());
    return text;
}

} // namespace

std::optional<Date> ExpiryNote::expiry(const Clip& clip) {
    if (!clip.isSecret() || !clip.text) return std::nullopt;
    // Spaces and line breaks around the text are trimmed before parsing, so a copied token with a
    // trailing newline still yields its expiry.
    const auto info = TokenInfo::jwt(Unicode::trimSpaceAndLineBreaks(*clip.text));
    return info ? info->expires : std::nullopt;
}

ExpiryNote::Note ExpiryNote::note(Date expires, Date now) {
    // An expiry equal to now counts as already past: only a strictly later expiry gets the note
    // role.
    if (expires > now) return {"Runs out in " + withoutLeft(TokenInfo::timeLeft(expires, now)), Role::note};
    return {"Already ran out", Role::danger};
}

std::optional<ExpiryNote::Note> ExpiryNote::note(const Clip& clip, Date now) {
    const auto expires = expiry(clip);
    if (!expires) return std::nullopt;
    return note(*expires, now);
}

QColor ExpiryNote::colour(Role role, Theme theme) { return role == Role::danger ? theme.danger() : theme.ink3(); }

QFont ExpiryNote::font() { return Font::ui(12); }

ExpiryNote::ExpiryNote(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setVisible(false);
}

void ExpiryNote::setClip(const Clip& clip) {
    expires_ = expiry(clip);
    // Hiding the widget when there is no expiry lets the layout give it no space.
    setVisible(expires_.has_value());
    updateGeometry();
    update();
}

std::optional<ExpiryNote::Note> ExpiryNote::current() const {
    if (!expires_) return std::nullopt;
    return note(*expires_, clock_.now());
}

QSize ExpiryNote::sizeHint() const {
    const auto shown = current();
    if (!shown) return {0, 0};
    const QFontMetricsF metrics(font());
    // The fractional advance and height are rounded to whole pixels, so one pixel is added on each
    // side to keep the text from being clipped.
    return QSizeF(metrics.horizontalAdvance(QString::fromStdString(shown->text)), metrics.height()).toSize() +
           QSize(1, 1);
}

void ExpiryNote::paintEvent(QPaintEvent*) {
    const auto shown = current();
    if (!shown) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TextLine::draw(painter, rect(), QString::fromStdString(shown->text), font(), colour(shown->role, theme(this)));
}

} // namespace mulvo::kit
