/*
 * Builds one overheard secret as a card. The top row holds its kind, masked form and copied line
 * beside a Delete button that hands the clip to ClipCommands. Below a divider comes one row per
 * reading, in the clip's stored order, each with a dot coloured by ignoredMarker, the app, a
 * phrase and the time. When any reading has ignoredMarker set, the key-change buttons follow the
 * rows.
 */
#include "ui/window/LeakCard.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ClipCommands.h"
#include "platform/Clock.h"
#include "ui/kit/Card.h"
#include "ui/kit/ChangeKeyButtons.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MaskedText.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Words.h"
#include "ui/kit/Utf8.h"

namespace mulvo::window {
namespace {

constexpr int dividerSpace = 12;
constexpr int readingSpacing = 10;
constexpr int buttonsTop = 4;

// The coloured dot before a reader: danger when it may have kept the copy.
class LeakDot final : public QWidget {
public:
    static constexpr int side = 7;

    // The size is fixed at 7 by 7, so the dot never stretches with the row.
    explicit LeakDot(bool kept) : kept_(kept) { setFixedSize(side, side); }
    bool kept() const { return kept_; }

protected:
    // The theme is read at paint time, so a change of theme shows on the next repaint. The circle
    // fills the whole widget.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const Theme t = kit::theme(this);
        painter.setBrush(kept_ ? t.danger() : t.good());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool kept_;
};

// The layout returned has no owner; the caller adds it. For example, a reading with ignoredMarker
// set gets a danger dot and "listened and may have kept it"; otherwise it gets a good dot and
// "listened, then looked away".
QLayout* readingRow(const Clip::Reading& reading) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(readingSpacing);
    row->addWidget(new LeakDot(reading.ignoredMarker), 0, Qt::AlignVCenter);
    row->addWidget(new kit::InkLabel(qs(reading.app.name), kit::Font::ui(13.5, QFont::Medium), &Theme::ink), 0,
                   Qt::AlignVCenter);
    row->addWidget(
        new kit::InkLabel(QString::fromLatin1(reading.ignoredMarker ? LeakCard::keptIt : LeakCard::lookedAway),
                          kit::Font::ui(13), &Theme::ink2),
        0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new kit::InkLabel(qs(kit::Words::time(reading.date)), kit::Font::ui(12), &Theme::ink3), 0,
                   Qt::AlignVCenter);
    return row;
}

} // namespace

// The day word is lower-cased to sit mid-sentence and followed by " at " and the time. Without a
// source the line ends at the time; with one, the wording depends on putBack.
QString LeakCard::copiedLine(const Clip& clip, Date now) {
    // A clip put back carries the time it went back on the clipboard, and the
    // source of the copy it was first.
    QString line = (clip.putBack ? QStringLiteral("Put back from your history ") : QStringLiteral("Copied ")) +
                   qs(kit::Words::day(clip.date, now)).toLower() + QStringLiteral(" at ") +
                   qs(kit::Words::time(clip.date));
    if (clip.source)
        line +=
            (clip.putBack ? QStringLiteral(", first copied from ") : QStringLiteral(" from ")) + qs(clip.source->name);
    return line;
}

LeakCard::LeakCard(ClipCommands& commands, kit::KeyBookAccess keys, const Clock& clock, Opener* opener,
                   const Clip& clip, QWidget* parent)
    : QWidget(parent) {
    auto* card = new kit::Card;
    QVBoxLayout* column = card->content();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto* what = new QVBoxLayout;
    what->setContentsMargins(0, 0, 0, 0);
    what->setSpacing(6);
    what->addWidget(
        new kit::InkLabel(qs(clip.secretKind.value_or("Secret")), kit::Font::serif(19, QFont::DemiBold), &Theme::ink));
    // Without a masked form, four bullets stand in its place.
    what->addWidget(new kit::MaskedText(clip.masked ? qs(*clip.masked) : QStringLiteral("••••")), 0, Qt::AlignLeft);
    // The clock's time is cast to Date's precision, so the day wording compares values of the same
    // type.
    const Date now = std::chrono::time_point_cast<Date::duration>(clock.now());
    what->addWidget(new kit::InkLabel(copiedLine(clip, now), kit::Font::ui(12.5), &Theme::ink3));
    top->addLayout(what);
    top->addStretch(1);
    auto* remove = new kit::PillButton(QStringLiteral("Delete"),
                                       kit::PillButtonStyle::pill(kit::PillButtonStyle::Kind::quiet, true));
    top->addWidget(remove, 0, Qt::AlignTop);
    // The history keeps the clip as it is when the button is pressed.
    connect(remove, &QAbstractButton::clicked, this, [&commands, clip] { commands.remove(clip); });
    column->addLayout(top);

    column->addSpacing(dividerSpace);
    column->addWidget(new kit::Divider2);
    column->addSpacing(dividerSpace);

    auto* readings = new QVBoxLayout;
    readings->setContentsMargins(0, 0, 0, 0);
    readings->setSpacing(readingSpacing);
    // Each reading becomes a row; an empty readers list leaves this column empty.
    for (const Clip::Reading& reading : clip.readers) readings->addLayout(readingRow(reading));
    // The key-change buttons appear once per card, however many readings have ignoredMarker set.
    if (std::ranges::any_of(clip.readers, &Clip::Reading::ignoredMarker)) {
        readings->addSpacing(buttonsTop);
        readings->addWidget(
            new kit::ChangeKeyButtons(keys, opener, clip.secretKind.value_or("Secret"), clip.fingerprint), 0,
            Qt::AlignLeft);
    }
    column->addLayout(readings);

    // The card fills this widget through a margin-free layout, so the widget adds no space around
    // it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

} // namespace mulvo::window
