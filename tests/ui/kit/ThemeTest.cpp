#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/UIState.h"
#include "support/FakeColorScheme.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "ui/kit/KitRoot.h"

namespace mulvo::test {
namespace {

TEST(Theme, ModeColoursMatchTheTableInBothModes) {
    struct Row {
        const char* name;
        QColor (Theme::*colour)() const;
        QRgb night, day;
    };
    const Row rows[] = {
        {"bg", &Theme::bg, 0x1D1A21, 0xF6F1EA},
        {"side", &Theme::side, 0x26222B, 0xEEE7DD},
        {"card", &Theme::card, 0x2B2631, 0xFFFBF5},
        {"well", &Theme::well, 0x26222B, 0xE9E1D5},
        {"hover", &Theme::hover, 0x322C39, 0xF0E8DD},
        {"line", &Theme::line, 0x3A3441, 0xE3D9CB},
        {"line2", &Theme::line2, 0x524A5B, 0xCDBFAE},
        {"ink", &Theme::ink, 0xF1EBE4, 0x261D2A},
        {"ink2", &Theme::ink2, 0xD2C8D4, 0x55475A},
        {"ink3", &Theme::ink3, 0xB4A8B8, 0x6A5C6C},
        {"accentText", &Theme::accentText, 0xC9B6EE, 0x5B3E96},
        {"accentSoft", &Theme::accentSoft, 0x3A3150, 0xECE3F7},
        {"sel", &Theme::sel, 0x37303F, 0xF6F1EA},
        {"danger", &Theme::danger, 0xF0A08A, 0xA8432A},
        {"dangerSoft", &Theme::dangerSoft, 0x4A2C24, 0xF8E3D6},
        {"good", &Theme::good, 0xA8D5A2, 0x2F6A2E},
        {"goodSoft", &Theme::goodSoft, 0x2B3B28, 0xE3EEDC},
        {"mono", &Theme::mono, 0xD7CDE0, 0x4A3D50},
        {"onAccent", &Theme::onAccent, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Row& row : rows) {
        EXPECT_EQ((Theme::night.*row.colour)(), QColor::fromRgb(row.night)) << row.name;
        EXPECT_EQ((Theme::day.*row.colour)(), QColor::fromRgb(row.day)) << row.name;
        EXPECT_EQ((Theme::day.*row.colour)().spec(), QColor::Rgb) << row.name;
    }
    EXPECT_EQ(Theme::violet(), QColor(0x8E6FC8));
    EXPECT_EQ(Theme::inkViolet(), QColor(0x7556B3));
    EXPECT_EQ(Theme::inkVioletHover(), QColor(0x8263BF));
    EXPECT_EQ(Theme::onViolet(), QColor(Qt::white));
    EXPECT_EQ(Theme::cream(), QColor(0xFBF5EA));

    EXPECT_FALSE(Theme::night == Theme::day);
    EXPECT_EQ(Theme{true}, Theme::night);
}

// Stands for a kit widget: paints its theme's card colour and counts paints.
class PaletteProbe final : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), kit::theme(this).card());
    }
};

// A window with a probe and a line edit below its root, shown offscreen.
struct Window {
    QWidget root;
    QWidget* middle = new QWidget(&root);
    PaletteProbe* probe = new PaletteProbe(middle);
    QLineEdit* edit = new QLineEdit(middle);

    Window() {
        root.resize(200, 120);
        probe->setGeometry(10, 10, 40, 40);
        edit->setGeometry(10, 60, 160, 40);
        root.show();
        QApplication::processEvents();
    }
    // The pixel as last painted into the window, not as a fresh render.
    QRgb shown(const QWidget* child, QPoint at) {
        QApplication::processEvents();
        return root.screen()->grabWindow(root.winId()).toImage().pixel(child->mapTo(&root, at));
    }
};

TEST(KitRoot, WithoutARootViewsPaintDay) {
    QWidget loose;
    PaletteProbe probe(&loose);
    EXPECT_EQ(kit::theme(&probe), Theme::day);
    EXPECT_EQ(kit::theme(nullptr), Theme::day);
}

TEST(KitRoot, ANewThemeRepaintsKitWidgetsAndQtWidgetsBelow) {
    Window window;
    kit::KitRoot::set(window.root, Theme::day);
    EXPECT_EQ(kit::theme(window.probe), Theme::day);
    EXPECT_EQ(window.shown(window.probe, {20, 20}), Theme::day.card().rgb());
    EXPECT_EQ(window.shown(window.edit, {150, 20}), Theme::day.card().rgb());

    const int paints = window.probe->paints;
    kit::KitRoot::set(window.root, Theme::night);
    EXPECT_EQ(kit::theme(window.probe), Theme::night);
    EXPECT_EQ(window.shown(window.probe, {20, 20}), Theme::night.card().rgb());
    EXPECT_EQ(window.shown(window.edit, {150, 20}), Theme::night.card().rgb());
    EXPECT_GT(window.probe->paints, paints);
    EXPECT_EQ(window.edit->palette().color(QPalette::Text), Theme::night.ink());
    EXPECT_EQ(window.edit->palette().color(QPalette::PlaceholderText), Theme::night.ink3());
}

TEST(KitRoot, FollowsTheSchemeAndTheAppearanceAndAnOverrideWins) {
    FakeColorScheme scheme;
    MemoryDefaults standard;
    ManualClock clock;
    UIState ui(standard, clock);
    QWidget first, second;
    kit::KitRoot::follow(first, ui, scheme);
    {
        QWidget gone;
        kit::KitRoot::follow(gone, ui, scheme);
    }
    kit::KitRoot::follow(second, ui, scheme);
    auto themes = [&] { return std::pair(kit::theme(&first), kit::theme(&second)); };
    const auto night = std::pair(Theme::night, Theme::night);
    const auto day = std::pair(Theme::day, Theme::day);

    EXPECT_EQ(themes(), day);
    scheme.set(Brightness::dark);
    EXPECT_EQ(themes(), night);
    scheme.set(Brightness::light);
    EXPECT_EQ(themes(), day);

    ui.setAppearance(Appearance::night);
    EXPECT_EQ(themes(), night);
    ui.setAppearanceOverride(Appearance::day);
    EXPECT_EQ(themes(), day);
    scheme.set(Brightness::dark);
    EXPECT_EQ(themes(), day);
    ui.setAppearanceOverride(std::nullopt);
    EXPECT_EQ(themes(), night);
    EXPECT_EQ(first.palette().color(QPalette::Window), Theme::night.bg());
}

} // namespace
} // namespace mulvo::test
