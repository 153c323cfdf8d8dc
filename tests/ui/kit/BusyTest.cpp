/*
 * Tests the busy and progress widgets and the easing curves. Spinner is checked for its stroke
 * rule, its endless turn animation, which runs only while shown, and its colour. ProgressLine is
 * checked for its clamped fill width and its eased change to a new value. BusyLabel is checked for
 * switching its text and spinner. Each widget lives in a KitHost, and its animations are found by
 * object name ("turn", "fill", then read or driven directly).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QLabel>
#include <QVariantAnimation>

#include "KitHost.h"
#include "ui/kit/BusyLabel.h"
#include "ui/kit/Easing.h"
#include "ui/kit/ProgressLine.h"
#include "ui/kit/Spinner.h"

namespace mulvo::test {
namespace {

using kit::ProgressLine;
using kit::Spinner;

TEST(Spinner, StrokeIsAnEighthOfItsSizeAtLeast1point4) {
    // The stroke is size / 8 with a floor of 1.4: 8 gives 1 and 11 gives 1.375, both raised to
    // 1.4, while 12 gives 1.5 and 20 gives 2.5.
    const std::pair<qreal, qreal> strokes[] = {{8, 1.4}, {11, 1.4}, {12, 1.5}, {14, 1.75}, {20, 2.5}};
    for (const auto& [size, stroke] : strokes) EXPECT_DOUBLE_EQ(Spinner::stroke(size), stroke) << size;
}

TEST(Spinner, TurnsOnlyWhileShownAndStartsAgainFromNought) {
    KitHost host;
    auto* spinner = host.add(new Spinner(20));
    auto* turn = spinner->findChild<QVariantAnimation*>(QStringLiteral("turn"));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Stopped); // its window is not shown
    host.show();
    EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
    EXPECT_EQ(turn->loopCount(), -1);
    EXPECT_EQ(turn->duration(), 750);
    // Moved to 300 ms before hiding, so the check after showing again proves a restart from near
    // zero, not a resume.
    turn->setCurrentTime(300);
    spinner->hide();
    EXPECT_EQ(turn->state(), QAbstractAnimation::Stopped);
    spinner->show();
    EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
    EXPECT_LT(turn->currentTime(), 50);
}

TEST(Spinner, DrawsInTheForegroundWhereItIsPlaced) {
    KitHost host;
    auto* spinner = host.add(new Spinner(20));
    QPalette palette = spinner->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    spinner->setPalette(palette);
    // Painted at ratio 2, so the 20-side spinner fills 40 × 40 pixels and (20, 20) is its centre.
    const QImage image = painted(*spinner, 2);
    EXPECT_TRUE(shows(image, image.rect(), QColor(Qt::red).rgba()));
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0); // the open middle
}

TEST(ProgressLine, FillWidthClampsTheValueAndKeepsAStub) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        qreal width;
        double value;
        qreal fill;
    };
    // The fill never drops below the 6-pixel stub, for 0, negative and NaN values, and never
    // passes the width: 2 gives 200. At width 4, half would be 2, yet the stub still gives 6.
    const Case cases[] = {{200, 0, 6},   {200, -1, 6},  {200, nan, 6}, {200, 0.5, 100},
                          {200, 2, 200}, {200, 1, 200}, {4, 0.5, 6}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ProgressLine::fillWidth(c.width, c.value), c.fill) << c.value;
}

TEST(ProgressLine, PaintsVioletToTheFractionAndEasesToANewOne) {
    KitHost host;
    auto* line = host.add(new ProgressLine(0.5));
    // Height 6 is the line's thickness, and row 3, used below, is its middle.
    line->resize(200, ProgressLine::thickness);
    EXPECT_EQ(line->height(), 6);
    auto fillEnds = [&] {
        const QImage image = painted(*line);
        // Pixels 97 and 103 lie on either side of 100, the fill's end at 0.5 of 200.
        return std::pair(image.pixel(97, 3), image.pixel(103, 3));
    };
    EXPECT_EQ(fillEnds(), std::pair(Theme::violet().rgba(), Theme::day.well().rgba()));
    line->setValue(0.25);
    auto* fill = line->findChild<QVariantAnimation*>(QStringLiteral("fill"));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fill->duration(), 200);
    // Read while the 200 ms animation runs: both sides of 100 already show the well, and x 47,
    // inside the new 50-pixel fill, is violet.
    EXPECT_EQ(fillEnds(), std::pair(Theme::day.well().rgba(), Theme::day.well().rgba()));
    EXPECT_EQ(painted(*line).pixel(47, 3), Theme::violet().rgba());
}

TEST(BusyLabel, ShowsTheSpinnerAndEllipsisOnlyWhileBusy) {
    KitHost host;
    auto* label = host.add(new kit::BusyLabel(QStringLiteral("Scan"), QStringLiteral("Scanning")));
    host.show();
    EXPECT_EQ(label->shownText(), QStringLiteral("Scan"));
    EXPECT_FALSE(label->spinner()->isVisible());
    label->setBusy(true);
    EXPECT_EQ(label->shownText(), QStringLiteral("Scanning\u2026"));
    EXPECT_TRUE(label->spinner()->isVisible());
    // While busy, the spinner is 11 on a side.
    EXPECT_EQ(label->spinner()->side(), 11);
    label->setBusy(false);
    EXPECT_EQ(label->shownText(), QStringLiteral("Scan"));
    EXPECT_FALSE(label->spinner()->isVisible());
}

TEST(Easing, EaseOutIsQuickFirstAndTheSpringSettlesOnItsEnd) {
    const QEasingCurve easeOut = kit::Easing::easeOut();
    // A quarter of the way through, ease-out has already covered more than 0.35 of the change.
    EXPECT_GT(easeOut.valueForProgress(0.25), 0.35);
    EXPECT_DOUBLE_EQ(easeOut.valueForProgress(1), 1);
    const QEasingCurve spring = kit::Easing::spring();
    qreal highest = 0;
    // Samples the spring at 101 evenly spaced points from 0 to 1 to find its peak.
    for (int step = 0; step <= 100; ++step) highest = std::max(highest, spring.valueForProgress(step / 100.0));
    EXPECT_GT(highest, 1); // it overshoots a little, as a damped spring does
    EXPECT_LT(highest, 1.03);
    EXPECT_NEAR(spring.valueForProgress(0.99), 1, 0.002);
    EXPECT_DOUBLE_EQ(spring.valueForProgress(1), 1);
}

} // namespace
} // namespace mulvo::test
