/*
 * Tests the pill and icon buttons and the capsule painter by painting them and sampling pixels.
 * The table-driven test crosses each PillButton kind with the pointer over or away and enabled or
 * disabled, reading ring, fill and label colours at 2x. Others check that clicks count only on the
 * capsule, that only keyboard focus tints the fill, that a wrapped BusyLabel sizes the pill, that
 * a press shrinks it, and that nothing is painted outside it. IconButton is checked for its size,
 * hover disc, tooltip and accessible name, and paintOutlinedCapsule for a clear fill over a red
 * border.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include "KitHost.h"
#include "ui/kit/BusyLabel.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/OutlinedCapsule.h"
#include "ui/kit/PillButton.h"

namespace mulvo::test {
namespace {

using kit::PillButton;
using kit::PillButtonStyle;
using Kind = PillButtonStyle::Kind;

// Fully transparent: the away fill for the kinds that have no background.
const QColor clear(Qt::transparent);

TEST(Pill, RingFillAndLabelByKindPointerAndEnabled) {
    const Theme t = Theme::day;
    // Expected colours for one kind: label ink, fill with the pointer away and over, and a ring
    // colour only where it differs from the fill.
    struct Row {
        Kind kind;
        QColor label, away, over;
        std::optional<QColor> ring; // the fill's colour when absent
    };
    const Row rows[] = {
        {Kind::primary, Qt::white, Theme::inkViolet(), Theme::inkVioletHover(), {}},
        {Kind::secondary, t.ink(), t.card(), t.hover(), t.line2()},
        {Kind::quiet, t.ink(), clear, t.hover(), {}},
        {Kind::danger, t.danger(), clear, t.hover(), {}},
    };
    for (const Row& row : rows)
        for (const bool over : {false, true})
            for (const bool enabled : {true, false}) {
                // A fresh host per case keeps hover and enabled state from leaking into the next
                // case.
                KitHost host(t);
                auto* pill = host.add(new PillButton(QStringLiteral("Hush it now"), {row.kind}));
                pill->setEnabled(enabled);
                host.show();
                if (over) pointAt(*pill);
                const QImage image = painted(*pill, 2);
                // At ratio 2 the image is twice the widget's height, so the widget height read in
                // device pixels is the image's vertical middle.
                const int middle = pill->height(); // device pixels at 2x
                // A disabled pill is expected at 0.45 of each colour's alpha; an opaque fill
                // becomes qRound(255 × 0.45) = 115.
                const qreal alpha = enabled ? 1 : 0.45;
                const QColor fill = over ? row.over : row.away;
                const QString where =
                    QStringLiteral("kind %1 over %2 enabled %3").arg(static_cast<int>(row.kind)).arg(over).arg(enabled);
                // Device column 1 lies on the ring and column 16 inside the fill; the label is
                // searched in a band 24 device pixels high, inset 40 from each side, where one
                // matching pixel suffices.
                EXPECT_TRUE(near(image.pixel(1, middle), withAlpha(row.ring.value_or(fill), alpha)))
                    << where.toStdString() << " ring " << std::hex << image.pixel(1, middle);
                EXPECT_TRUE(near(image.pixel(16, middle), withAlpha(fill, alpha)))
                    << where.toStdString() << " fill " << std::hex << image.pixel(16, middle);
                const QRect label(40, middle - 12, image.width() - 80, 24);
                EXPECT_TRUE(shows(image, label, withAlpha(row.label, alpha))) << where.toStdString() << " label";
            }
}

TEST(Pill, ClicksCountOnlyOnTheCapsuleOfAnEnabledPill) {
    KitHost host;
    auto* pill = host.add(new PillButton(QStringLiteral("Copy"), PillButtonStyle::primary));
    host.show();
    QSignalSpy clicks(pill, &QAbstractButton::clicked);
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(1, 1)); // in the box, outside the curve
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(4, pill->height() / 2)); // the curved end itself
    EXPECT_EQ(clicks.count(), 1);
    // Once disabled, even a click at the centre emits nothing, so the count stays at 1.
    pill->setEnabled(false);
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Pill, OnlyAFocusFromTheKeyboardLightsItAndSpacePressesIt) {
    KitHost host;
    auto* other = host.add(new PillButton(QStringLiteral("Other")));
    auto* pill = host.add(new PillButton(QStringLiteral("Copy")), {10, 60});
    host.show(); // the window's activation hands its first button the focus
    // Eight pixels in, at mid height, is fill: card when idle, hover when focused from the
    // keyboard.
    const QPoint fill(8, pill->height() / 2);
    EXPECT_TRUE(other->hasFocus());
    // Focus from window activation does not count as keyboard focus, so the fill stays card.
    EXPECT_EQ(painted(*other).pixel(fill), Theme::day.card().rgba());

    pill->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(painted(*pill).pixel(fill), Theme::day.hover().rgba());
    QSignalSpy clicks(pill, &QAbstractButton::clicked);
    QTest::keyClick(pill, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    // Focus moving elsewhere by mouse returns the pill to the card fill.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(painted(*pill).pixel(fill), Theme::day.card().rgba());
}

TEST(Pill, AroundALabelWidgetSizesToItAndTakesItsClicks) {
    KitHost host;
    auto* busy = new kit::BusyLabel(QStringLiteral("Scan"), QStringLiteral("Scanning"));
    auto* pill = host.add(new PillButton(busy, PillButtonStyle::primary));
    host.show();
    // On a primary pill the wrapped label's text colour is white.
    EXPECT_EQ(busy->palette().color(QPalette::WindowText), Qt::white);
    const int idleWidth = pill->sizeHint().width();
    busy->setBusy(true);
    // The busy text is wider, so the hint grows with it, while the height stays that of a plain
    // text pill.
    EXPECT_GT(pill->sizeHint().width(), idleWidth);
    EXPECT_EQ(pill->sizeHint().height(), PillButton(QStringLiteral("Scan")).sizeHint().height());

    pill->resize(pill->sizeHint());
    QApplication::processEvents();
    QSignalSpy clicks(pill, &QAbstractButton::clicked);
    const QPoint onLabel = busy->mapTo(&host.root(), busy->rect().center());
    // The click is sent through the window at the label's position, so it lands on the label
    // itself, and the pill must still count it.
    QTest::mouseClick(host.root().windowHandle(), Qt::LeftButton, {}, onLabel);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Pill, APressedPillShrinksAboutItsCentre) {
    KitHost host;
    auto* pill = host.add(new PillButton(QStringLiteral("Copy"), PillButtonStyle::primary));
    host.show();
    const QPoint leftEnd(0, pill->height() / 2), centre = pill->rect().center();
    // At rest the left end at mid height is almost opaque fill.
    EXPECT_GT(qAlpha(painted(*pill).pixel(leftEnd)), 240);
    QTest::mousePress(pill, Qt::LeftButton, {}, centre);
    const QImage pressed = painted(*pill);
    // While pressed, both outermost columns fall below half alpha while column 3 is still fully
    // covered, so the capsule shrank about its centre.
    EXPECT_LT(qAlpha(pressed.pixel(leftEnd)), 128);
    EXPECT_LT(qAlpha(pressed.pixel(pill->width() - 1, pill->height() / 2)), 128);
    EXPECT_EQ(qAlpha(pressed.pixel(3, pill->height() / 2)), 255);
    QTest::mouseRelease(pill, Qt::LeftButton, {}, centre);
    EXPECT_GT(qAlpha(painted(*pill).pixel(leftEnd)), 240);
}

TEST(Pill, ALongLabelWidensThePillRatherThanWrapping) {
    KitHost host;
    const QString words = QStringLiteral("Remove every copy from the history");
    auto* shortPill = host.add(new PillButton(QStringLiteral("Go")));
    auto* longPill = host.add(new PillButton(words), {10, 60});
    EXPECT_EQ(longPill->sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    EXPECT_EQ(longPill->height(), shortPill->height());
    // Fixed in both directions, the pill grows to the whole label instead of wrapping: at least
    // the text's advance plus 40.
    EXPECT_GE(longPill->width(), QFontMetricsF(longPill->pillStyle().font()).horizontalAdvance(words) + 40);
}

TEST(Pill, PaintsNothingOutsideItsCapsuleOnAClearParent) {
    QWidget parent;
    // A translucent parent leaves every pixel the pill does not paint at alpha 0.
    parent.setAttribute(Qt::WA_TranslucentBackground);
    kit::KitRoot::set(parent, Theme::night);
    // The style from pill(Kind::secondary, true) is expected to draw a line2 ring, read at the top
    // centre below.
    auto* pill = new PillButton(QStringLiteral("Copy"), PillButtonStyle::pill(Kind::secondary, true), &parent);
    parent.resize(pill->size());
    const QImage image = painted(parent);
    const int right = pill->width() - 1, bottom = pill->height() - 1;
    // The four corners lie outside the rounded ends and must stay clear.
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(image.pixel(pill->width() / 2, 0), Theme::night.line2().rgba());
}

TEST(IconButton, IsASquareWithAHoverDiscAndNamesItself) {
    KitHost host;
    auto* button = host.add(new kit::IconButton("xmark", QStringLiteral("Close")));
    EXPECT_EQ(button->size(), QSize(32, 32));
    const QPoint rim(4, 16); // inside the disc, clear of the symbol
    EXPECT_EQ(qAlpha(painted(*button).pixel(rim)), 0);
    pointAt(*button);
    EXPECT_EQ(button->grab().toImage().pixel(rim), Theme::day.hover().rgba()); // no fade to wait for
    // Even while hovered the disc stays round, so the corner pixel remains clear.
    EXPECT_EQ(qAlpha(painted(*button).pixel(1, 1)), 0);
    pointAway(*button);
    EXPECT_EQ(qAlpha(painted(*button).pixel(rim)), 0);

    EXPECT_EQ(button->toolTip(), QStringLiteral("Close"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Close"));

    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // Only one of the two clicks may count: the one at (2, 2), in the square's corner, falls
    // outside the disc.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(OutlinedCapsule, AClearFillOnARedBorderIsASolidRedCapsule) {
    QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // A transparent fill over a red border is expected to give a capsule that is solid red
        // edge to edge.
        kit::paintOutlinedCapsule(painter, QRectF(0, 0, 60, 20), Qt::transparent, Qt::red);
    }
    // The middle, the top edge and both ends read exactly red, while (0, 0), outside the rounded
    // end, stays clear.
    for (const QPoint inside : {QPoint(30, 10), QPoint(30, 0), QPoint(1, 10), QPoint(58, 10)})
        EXPECT_EQ(image.pixel(inside), QColor(Qt::red).rgba()) << inside.x();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace
} // namespace mulvo::test
