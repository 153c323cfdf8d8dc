/*
 * Builds the section that lists old keys. keys asks the key book for prints first seen longer ago
 * than the limit. row lays out one print: a clock tile, the key's kind, its in-use line and its
 * change buttons. rebuild empties the card, refills it from keys at the current date and hides the
 * whole section when nothing qualifies. The constructor connects rebuild to the watcher's revision
 * and to the limit's preference, then runs it once, so the card follows every later change of
 * either.
 */
#include "ui/kit/OldKeysSection.h"

#include <cmath>
#include <limits>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "store/KeyBook.h"
#include "ui/kit/Card.h"
#include "ui/kit/ChangeKeyButtons.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InUseLine.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Words.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::kit {
namespace {

constexpr double secondsPerDay = 86400;

// std::chrono::time_point_cast truncates the wall time toward zero to Date's resolution.
Date dateOf(WallTime time) { return std::chrono::time_point_cast<Date::duration>(time); }

// The clock in its 34-pixel tile.
class KeyTile final : public QWidget {
public:
    static constexpr int side = 34;

    explicit KeyTile(QWidget* parent) : QWidget(parent) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme t = theme(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.dangerSoft());
        painter.drawPath(Shapes::rounded(QRectF(rect()), 9));
        const qreal symbol = Symbols::side(15);
        // The symbol's box is centred in the 34-pixel tile.
        Symbols::paint(painter, QRectF((side - symbol) / 2, (side - symbol) / 2, symbol, symbol),
                       "clock.arrow.circlepath", 15, QFont::DemiBold, t.danger());
    }
};

// The text column takes all the stretch, which keeps the tile at the left and pushes the change
// buttons to the right edge.
QWidget* row(KeyBookAccess access, Opener* opener, const KeyPrint& print, Date now, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(16, 12, 16, 12);
    stack->setSpacing(14);
    stack->addWidget(new KeyTile(row), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(new InkLabel(QString::fromStdString(print.kind), Font::ui(14, QFont::DemiBold), &Theme::ink, row),
                    0, Qt::AlignLeft);
    text->addWidget(new InUseLine(OldKeysSection::inUse(print, now), QString::fromStdString(print.masked), row));
    stack->addLayout(text, 1);
    stack->addWidget(new ChangeKeyButtons(access, opener, print.kind, print.fingerprint, row), 0, Qt::AlignVCenter);
    return row;
}

// The hairline above every row but the first, under the text column only.
QWidget* divider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* stack = new QHBoxLayout(holder);
    stack->setContentsMargins(OldKeysSection::dividerIndent, 0, 0, 0);
    stack->addWidget(new Divider2(holder));
    return holder;
}

} // namespace

std::vector<KeyPrint> OldKeysSection::keys(const KeyBook& book, Date now, std::int64_t days) {
    // A limit of zero or less, or one too large for an int, returns empty before the cast, so the
    // cast never overflows. For example, 3000000000 days lists nothing.
    if (days <= 0 || days > std::numeric_limits<int>::max()) return {};
    return book.old(static_cast<int>(days), now);
}

QString OldKeysSection::inUse(const KeyPrint& print, Date now) {
    // The elapsed count divided by secondsPerDay is truncated toward zero to whole days: a count
    // of 129600 gives 1 day, not 1.5.
    const auto days = static_cast<std::int64_t>(std::trunc((now - print.firstSeen).count() / secondsPerDay));
    return QStringLiteral("In use for %1 days \u00B7 ").arg(days) +
           QString::fromStdString(Words::plural(print.times, "copy", "copies"));
}

OldKeysSection::OldKeysSection(KeyBookAccess access, Preferences& preferences, const Clock& clock, Opener* opener,
                               QWidget* parent)
    : QWidget(parent),
      access_(access),
      preferences_(preferences),
      clock_(clock),
      opener_(opener),
      card_(new Card(0, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(new GroupLabel(QStringLiteral("Keys that have been around"), this));
    stack->addWidget(card_);
    auto* note = new InkLabel(
        QStringLiteral(
            "Mulvo keeps a fingerprint of each key, never the key. A fresh key limits what an old leak can do."),
        Font::ui(12), &Theme::ink3, this);
    note->setWordWrap(true);
    stack->addWidget(note);
    // Both signals rebuild the whole card; the rows are not updated in place.
    connect(&access_.watcher, &Watcher::revisionChanged, this, &OldKeysSection::rebuild);
    connect(&preferences_, &Preferences::oldKeyDaysChanged, this, &OldKeysSection::rebuild);
    rebuild();
}

void OldKeysSection::rebuild() {
    // A rebuild may run inside a row's own button click: its widgets go later.
    while (QLayoutItem* item = card_->content()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The date is read once, so every row of one rebuild counts its days to the same moment.
    const Date now = dateOf(clock_.now());
    const std::vector<KeyPrint> shown = keys(access_.keys, now, preferences_.oldKeyDays());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // A divider goes before every row but the first, so n rows get n - 1 dividers.
        if (i > 0) card_->content()->addWidget(divider(card_));
        card_->content()->addWidget(row(access_, opener_, shown[i], now, card_));
    }
    // A hidden section takes no space in its parent's layout.
    setVisible(!shown.empty());
    // The section's height is fixed by its rows, so the layout is told that its size may have
    // changed.
    updateGeometry();
}

} // namespace mulvo::kit
