#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/Storage.h"
#include "app/UIState.h"
#include "platform/qt/PortalColorScheme.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"

#include <QDBusVariant>

namespace mulvo::test {
namespace {

TEST(UIState, TheStoredAppearanceIsReadAtStart) {
    for (const auto& [stored, expected] : std::vector<std::pair<std::optional<std::string>, Appearance>>{
             {std::nullopt, Appearance::system}, {"night", Appearance::night}, {"dark", Appearance::system}}) {
        MemoryDefaults standard;
        if (stored) standard.setString(UIState::appearanceKey, *stored);
        ManualClock clock;
        EXPECT_EQ(UIState(standard, clock).appearance(), expected) << stored.value_or("(absent)");
    }
}

TEST(UIState, AnEqualWriteStoresWithoutASignal) {
    MemoryDefaults standard;
    ManualClock clock;
    UIState ui(standard, clock);
    int appearanceSignals = 0, pageSignals = 0;
    QObject::connect(&ui, &UIState::appearanceChanged, [&] { ++appearanceSignals; });
    QObject::connect(&ui, &UIState::pageChanged, [&] { ++pageSignals; });

    ui.setAppearance(Appearance::system);
    EXPECT_EQ(appearanceSignals, 0);
    EXPECT_EQ(standard.writes["appearance"], 1);
    ui.setAppearance(Appearance::night);
    EXPECT_EQ(appearanceSignals, 1);
    EXPECT_EQ(standard.string("appearance"), "night");

    ui.setPage(Page::today);
    EXPECT_EQ(pageSignals, 0);
    ui.setPage(Page::leaks);
    EXPECT_EQ(pageSignals, 1);
}

TEST(UIState, ANewerToastReplacesTheOlderAndKeepsItsOwnTime) {
    MemoryDefaults standard;
    ManualClock clock;
    UIState ui(standard, clock);
    ui.say("Copied");
    clock.advance(Seconds(1));
    ui.say("Forgotten");
    EXPECT_EQ(ui.toast(), "Forgotten");
    clock.advance(Seconds(2.3)); // the first toast's time has passed
    EXPECT_EQ(ui.toast(), "Forgotten");
    clock.advance(Seconds(0.1));
    EXPECT_EQ(ui.toast(), std::nullopt);
}

// The toast is the window's: with the window hidden a message goes to the
// surfaces the user sees then, and no toast waits for the window to open.
TEST(UIState, AMessageSaidWhileTheWindowIsHiddenIsHandedOn) {
    MemoryDefaults standard;
    ManualClock clock;
    UIState ui(standard, clock);
    std::vector<std::pair<std::string, double>> away;
    QObject::connect(&ui, &UIState::saidAway,
                     [&](const std::string& text, Seconds time) { away.emplace_back(text, time.count()); });
    ui.say("Copied");
    ui.setWindowShown(false);
    EXPECT_EQ(ui.toast(), std::nullopt);
    ui.say("Copied: paste with your terminal's paste", UIState::readingTime);
    EXPECT_EQ(ui.toast(), std::nullopt);
    ASSERT_EQ(away.size(), 1u);
    EXPECT_EQ(away[0], (std::pair<std::string, double>{"Copied: paste with your terminal's paste", 8}));
    ui.setWindowShown(true);
    ui.say("Forgotten");
    EXPECT_EQ(ui.toast(), "Forgotten");
    EXPECT_EQ(away.size(), 1u);
}

TEST(UIState, ThemeFollowsTheOverrideThenTheChoiceThenTheDesktop) {
    MemoryDefaults standard;
    ManualClock clock;
    UIState ui(standard, clock);
    EXPECT_EQ(ui.theme(Brightness::dark), Theme::night);
    EXPECT_EQ(ui.theme(Brightness::light), Theme::day);
    ui.setAppearance(Appearance::night);
    EXPECT_EQ(ui.theme(Brightness::light), Theme::night);
    ui.setAppearanceOverride(Appearance::day);
    EXPECT_EQ(ui.theme(Brightness::dark), Theme::day);
}

TEST(UIState, PagesAndAppearancesByStoredName) {
    EXPECT_EQ(named(pages, "Today"), std::nullopt);
    EXPECT_EQ(named(pages, "leaks"), Page::leaks);
    EXPECT_EQ(info(Page::leaks).title, "Overheard");
    EXPECT_EQ(info(Page::history).id, "history");
    EXPECT_EQ(info(Appearance::system).title, "Match system");
    EXPECT_EQ(named(appearances, "Night"), std::nullopt);
}

TEST(ColorScheme, PortalValues) {
    EXPECT_EQ(PortalColorScheme::fromPortal(QVariant(1u)), Brightness::dark);
    EXPECT_EQ(PortalColorScheme::fromPortal(QVariant(2u)), Brightness::light);
    EXPECT_EQ(PortalColorScheme::fromPortal(QVariant(0u)), std::nullopt);
    // Read wraps the value once more than ReadOne.
    const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    EXPECT_EQ(PortalColorScheme::fromPortal(wrapped), Brightness::dark);
    EXPECT_EQ(PortalColorScheme::fromPortal(QVariant(QStringLiteral("dark"))), std::nullopt);
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(Storage, ANewFolderIsPrivateAndAnExistingOneKeepsItsMode) {
    TempFolder temp;
    const Storage made(temp.path() / "new" / "Mulvo");
    EXPECT_EQ(modeOf(made.folder()), 0700u);
    EXPECT_EQ(made.backups(), temp.path() / "new" / "Mulvo" / "Backups");

    std::filesystem::create_directory(temp.path() / "old");
    ::chmod((temp.path() / "old").c_str(), 0755);
    const Storage existing(temp.path() / "old");
    EXPECT_EQ(modeOf(existing.folder()), 0755u);
}

TEST(Storage, TheStandardFolderFollowsXdgDataHomeOnlyWhenAbsolute) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv data("XDG_DATA_HOME", "/data");
        EXPECT_EQ(Storage::standardFolder(), "/data/Mulvo");
    }
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(Storage::standardFolder(), "/home/someone/.local/share/Mulvo");
}

} // namespace
} // namespace mulvo::test
