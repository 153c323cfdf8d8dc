/*
 * Tests three choice controls. Segmented takes a list of values, the selected value and a function
 * that names each value, shows one checkable button per value, and reports clicks and arrow keys
 * through selectionChanged. The tests read its buttons' checked states, painted fills, accessible
 * text and focus order. PillSwitch is checked for size, for its painted knob, track and ring, for
 * springing on a click but not when set from code, and for its accessible check box. KeyCap is
 * checked for fill and text colours in the night theme.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "KitHost.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/Segmented.h"

namespace mulvo::test {
namespace {

using kit::Segmented;

// The naming function given to Segmented: each option's label is its own string.
QString asText(const QVariant& option) { return option.toString(); }

// One shown KitHost holding one Segmented. The buttons are kept in findChildren order, which the
// tests take to be the order of the options.
struct Segments {
    KitHost host;
    Segmented* control;
    QList<QAbstractButton*> buttons;

    Segments(const QStringList& options, const QVariant& selection) {
        QVariantList list;
        for (const QString& option : options) list << option;
        control = host.add(new Segmented(list, selection, &asText));
        buttons = control->findChildren<QAbstractButton*>();
        host.show();
    }
    std::vector<bool> checked() const {
        std::vector<bool> states;
        for (const QAbstractButton* button : buttons) states.push_back(button->isChecked());
        return states;
    }
    // A pixel of segment `index` inside its left end, clear of the text.
    QRgb fillOf(int index) {
        QAbstractButton* segment = buttons.at(index);
        // Paints the whole control and reads 4 pixels in from the segment's left edge at half
        // height, where the fill shows but the label does not reach.
        return painted(*control).pixel(segment->geometry().left() + 4, control->height() / 2);
    }
};

TEST(Segmented, WithoutOptionsIsTheBareTrack) {
    Segments none({}, {});
    // With no options the control is a 6 × 6 track painted in the well colour.
    EXPECT_EQ(none.control->sizeHint(), QSize(6, 6));
    EXPECT_EQ(painted(*none.control).pixel(3, 3), Theme::day.well().rgba());
}

TEST(Segmented, ASelectionOfNoOptionSelectsNoneUntilAClick) {
    // "Year" matches no option, so the control starts with no button checked.
    Segments segments({"Day", "Week", "Month"}, QStringLiteral("Year"));
    EXPECT_EQ(segments.checked(), std::vector<bool>({false, false, false}));
    QSignalSpy changes(segments.control, &Segmented::selectionChanged);
    QAbstractButton* week = segments.buttons.at(1);
    QTest::mouseClick(week, Qt::LeftButton, {}, week->rect().center());
    EXPECT_EQ(segments.control->selection(), QVariant(QStringLiteral("Week")));
    EXPECT_EQ(segments.checked(), std::vector<bool>({false, true, false}));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0), QVariant(QStringLiteral("Week")));
    EXPECT_EQ(segments.fillOf(1), Theme::inkViolet().rgba());
    EXPECT_EQ(segments.fillOf(0), Theme::day.well().rgba()); // the track shows through

    // A second click on the selected segment emits selectionChanged again with the same value, and
    // the checked states do not change.
    QTest::mouseClick(week, Qt::LeftButton, {}, week->rect().center());
    ASSERT_EQ(changes.count(), 2) << "the selected segment sets its value again";
    EXPECT_EQ(changes.at(1).at(0), QVariant(QStringLiteral("Week")));
    EXPECT_EQ(segments.checked(), std::vector<bool>({false, true, false}));
}

TEST(Segmented, EqualOptionsAreSelectedTogether) {
    // Selection goes by value, so both "a" buttons are checked, and the third's accessible state
    // and name follow its button.
    Segments segments({"a", "b", "a"}, QStringLiteral("a"));
    EXPECT_EQ(segments.checked(), std::vector<bool>({true, false, true}));
    QAccessibleInterface* third = QAccessible::queryAccessibleInterface(segments.buttons.at(2));
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->state().checked);
    EXPECT_EQ(third->text(QAccessible::Name), QStringLiteral("a"));
}

TEST(Segmented, ASelectionFromOutsideShowsAtOnce) {
    Segments segments({"Day", "Week"}, QStringLiteral("Day"));
    // A selection set from code starts no running animation and shows its fill at once.
    segments.control->setSelection(QStringLiteral("Week"));
    for (const auto* move : segments.control->findChildren<QVariantAnimation*>())
        EXPECT_NE(move->state(), QAbstractAnimation::Running);
    EXPECT_EQ(segments.checked(), std::vector<bool>({false, true}));
    EXPECT_EQ(segments.fillOf(1), Theme::inkViolet().rgba());
}

// Tab reaches the control once, at its selected segment (the first when none
// is), and leaves it for the next control; the arrows select and focus a
// neighbour and stop at the ends.
TEST(Segmented, IsOneTabStopWhoseArrowsSelectWithin) {
    for (const QString& selected : {QStringLiteral("Week"), QStringLiteral("Year")}) {
        SCOPED_TRACE(selected.toStdString());
        KitHost host;
        // In the focus chain in the order made: before, the control, after.
        auto* before = host.add(new QPushButton("before"), {10, 60});
        auto* control = host.add(new Segmented({"Day", "Week", "Month"}, selected, &asText));
        auto* after = host.add(new QPushButton("after"), {10, 100});
        const QList<QAbstractButton*> segments = control->findChildren<QAbstractButton*>();
        host.show();
        before->setFocus(Qt::OtherFocusReason);
        QSignalSpy changes(control, &Segmented::selectionChanged);
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        // With "Week" the tab stop is segment 1. With "Year", which matches no option, it is
        // segment 0.
        const int stop = selected == "Week" ? 1 : 0;
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), segments.at(stop));
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after);
        press(Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), segments.at(stop));

        press(Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), segments.at(stop + 1));
        EXPECT_EQ(control->selection(), QVariant(segments.at(stop + 1)->text()));
        press(Qt::Key_Down);
        press(Qt::Key_Right); // past the end: stays
        EXPECT_EQ(QApplication::focusWidget(), segments.at(2));
        EXPECT_TRUE(segments.at(2)->isChecked());
        press(Qt::Key_Up);
        EXPECT_EQ(control->selection(), QVariant(QStringLiteral("Week")));
        // Traced for "Week": Right selects Month (1), Down at the end stays, Right stays, Up
        // selects Week (2). For "Year": Right selects Week (1), Down selects Month (2), Right
        // stays, Up selects Week (3).
        EXPECT_EQ(changes.count(), stop == 1 ? 2 : 3); // none for the press past the end

        // The stop follows the selection.
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab);
        // After the arrows both runs end on "Week", so Tab out and Backtab back land on segment 1
        // in each run.
        EXPECT_EQ(QApplication::focusWidget(), segments.at(1));
    }
}

TEST(PillSwitch, KnobTrackAndRingOffAndOn) {
    KitHost host;
    auto* pillSwitch = host.add(new kit::PillSwitch);
    host.show();
    // The switch takes a fixed 38 × 22 size.
    EXPECT_EQ(pillSwitch->size(), QSize(38, 22));
    const Theme t = Theme::day;
    struct Look {
        QRgb atStart, atEnd, ring;
    };
    // Off, the knob at x 5 has the control colour and the track at x 33 is the well. On, the track
    // at x 5 is violet and the knob at x 33 is onViolet. The ring at the top row takes the control
    // colour, then violet.
    const Look off{t.control().rgba(), t.well().rgba(), t.control().rgba()};
    const Look on{Theme::violet().rgba(), Theme::onViolet().rgba(), Theme::violet().rgba()};
    // The knob spans 3..19 off and 19..35 on; the ring is the top row.
    auto look = [&] {
        const QImage image = painted(*pillSwitch);
        return std::tuple(image.pixel(5, 11), image.pixel(33, 11), image.pixel(19, 0));
    };
    EXPECT_EQ(look(), std::tuple(off.atStart, off.atEnd, off.ring));

    QSignalSpy toggles(pillSwitch, &QAbstractButton::toggled);
    // A click in the middle, at x 19, toggles the switch once.
    QTest::mouseClick(pillSwitch, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(pillSwitch->isChecked());
    EXPECT_EQ(toggles.count(), 1);
    auto* knob = pillSwitch->findChild<QVariantAnimation*>(QStringLiteral("knob"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->state(), QAbstractAnimation::Running); // a click springs across
    EXPECT_EQ(look(), std::tuple(on.atStart, on.atEnd, on.ring));

    pillSwitch->setChecked(false); // from outside: at once
    EXPECT_NE(knob->state(), QAbstractAnimation::Running);
    EXPECT_EQ(look(), std::tuple(off.atStart, off.atEnd, off.ring));
}

TEST(PillSwitch, ReadsAsACheckBoxWithAValueInWords) {
    KitHost host;
    auto* pillSwitch = host.add(new kit::PillSwitch(true));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pillSwitch);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("On"));
    EXPECT_TRUE(accessible->state().checked);
    // Toggling through accessibility flips the switch and its spoken value from "On" to "Off".
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(pillSwitch->isChecked());
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Off"));
}

TEST(KeyCap, FilledIsWhiteOnVioletPlainIsInkOnTheWell) {
    struct Row {
        bool filled;
        QColor text, fill;
    };
    const Theme t = Theme::night;
    // Both rows use the night theme: a filled cap is white on inkViolet, a plain one is the
    // theme's ink on its well.
    for (const Row& row : {Row{true, Qt::white, Theme::inkViolet()}, Row{false, t.ink(), t.well()}}) {
        KitHost host(t);
        auto* cap = host.add(new kit::KeyCap(QStringLiteral("V"), row.filled));
        const QImage image = painted(*cap, 2);
        // Painted at ratio 2, x 4 lies in the fill left of the letter, and the text is looked for
        // in the rect inset 12 and 4 device pixels.
        EXPECT_EQ(image.pixel(4, image.height() / 2), row.fill.rgba()) << row.filled;
        EXPECT_TRUE(shows(image, QRect(12, 4, image.width() - 24, image.height() - 8), row.text.rgba())) << row.filled;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << row.filled; // a rounded corner
    }
}

} // namespace
} // namespace mulvo::test
