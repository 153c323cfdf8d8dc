/*
 * Builds each kit control in a host window, switches the host's root between the day and night
 * themes, and checks that the control repaints in the new theme's colour. Each case supplies a
 * factory, an optional point to sample and a function that picks the expected colour from a theme.
 * With a point, one pixel is compared exactly through the host. Without one, the window is grabbed
 * from the screen and the colour is searched for anywhere inside the control's rectangle. Every
 * case gets a fresh host, and focus is cleared before any theme is set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "KitHost.h"
#include "ui/kit/BusyLabel.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/PaperField.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/ProgressLine.h"
#include "ui/kit/Segmented.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/Spinner.h"

// The kit's names are taken whole here: a namespace of its own keeps them
// from the test files compiled in the same batch.
namespace mulvo::test::controls_theme {
namespace {

using namespace kit;

// A control, where to look in it, and what that place shows in a theme; for
// text, `at` is left out and the colour is looked for anywhere in it. Given a
// width, the control takes it.
struct Case {
    // Used in failure messages, with " day" or " night" appended.
    const char* name;
    // Called once per case; the new widget goes straight to the host.
    std::function<QWidget*()> make;
    std::optional<QPoint> at;
    // A plain function pointer: captureless lambdas convert to it, so a case can name its theme
    // colour inline.
    QColor (*colour)(Theme);
    // Zero keeps the control at its own size.
    int width = 0;
};

// Named so that several cases can share one pointer.
QColor card(Theme t) { return t.card(); }
QColor control(Theme t) { return t.control(); }
QColor well(Theme t) { return t.well(); }

TEST(Controls, RepaintInTheOtherModeWhenTheRootsThemeChanges) {
    // Given to Segmented to turn each option into its label; the segmented case captures it by
    // copy.
    const auto text = [](const QVariant& option) { return option.toString(); };
    const Case cases[] = {
        {"pill", [] { return new PillButton(QStringLiteral("Copy")); }, QPoint(8, 19), &card},
        {"pill label", [] { return new PillButton(QStringLiteral("Copy")); }, {}, [](Theme t) { return t.ink(); }},
        {"busy pill",
         [] { return new PillButton(new BusyLabel(QStringLiteral("Scan"), QStringLiteral("Scanning"))); },
         {},
         [](Theme t) { return t.ink(); }},
        {"icon button",
         [] { return new IconButton("xmark", QStringLiteral("Close")); },
         {},
         [](Theme t) { return t.ink2(); }},
        {"segmented", [=] { return new Segmented({QStringLiteral("a")}, {}, text); }, QPoint(2, 14), &well},
        {"switch", [] { return new PillSwitch; }, QPoint(8, 11), &control},
        {"key cap", [] { return new KeyCap(QStringLiteral("V"), false); }, QPoint(2, 10), &well},
        {"card", [] { return new Card; }, QPoint(40, 20), &card, 200},
        {"setting row",
         [] { return new SettingRow(QStringLiteral("Title"), QStringLiteral("Note"), new QWidget); },
         {},
         [](Theme t) { return t.ink3(); }},
        {"group label", [] { return new GroupLabel(QStringLiteral("Keys")); }, {}, [](Theme t) { return t.ink3(); }},
        {"divider", [] { return new Divider2; }, QPoint(5, 0), [](Theme t) { return t.line(); }, 200},
        {"field", [] { return new PaperField(QStringLiteral("Search")); }, QPoint(150, 30), &card, 200},
        {"field prompt",
         [] { return new PaperField(QStringLiteral("Search")); },
         {},
         [](Theme t) { return t.ink3(); },
         200},
        {"progress", [] { return new ProgressLine(0.1); }, QPoint(110, 3), &well, 200},
        {"spinner", [] { return new Spinner(20); }, {}, [](Theme t) { return t.ink(); }},
    };
    for (const Case& c : cases) {
        // A new host per case, so no control inherits the theme or geometry of the one before.
        KitHost host(Theme::day);
        QWidget* control = host.add(c.make());
        // Height is kept at least 1: a control of height 0 given width 200 becomes 200 × 1, so
        // there is still a row to sample.
        if (c.width) control->resize(c.width, std::max(control->height(), 1));
        host.show();
        // Cleared after showing, so that no control is sampled in its focused look.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        // Day comes first even though the host starts in day; the night pass then shows whether
        // the control follows a change.
        for (const Theme theme : {Theme::day, Theme::night}) {
            kit::KitRoot::set(host.root(), theme);
            // Taken with its alpha, because the point case compares the whole value exactly.
            const QRgb expected = c.colour(theme).rgba();
            if (!c.at) {
                // Lets the repaint land before the screen is grabbed.
                QApplication::processEvents();
                const QImage window = host.root().screen()->grabWindow(host.root().winId()).toImage();
                // The control's rectangle in root coordinates; mapping QPoint() gives its top-left
                // corner.
                const QRect place(control->mapTo(&host.root(), QPoint()), control->size());
                EXPECT_TRUE(shows(window, place, expected, 6)) << c.name << (theme.dark ? " night" : " day");
            } else {
                EXPECT_EQ(host.shown(control, *c.at), expected) << c.name << (theme.dark ? " night" : " day");
            }
        }
    }
}

} // namespace
} // namespace mulvo::test::controls_theme
