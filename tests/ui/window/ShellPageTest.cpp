/*
 * Tests the Terminals page built over a ShellHooks instance rooted in a temporary home, with the
 * shells present decided by files placed in one search folder. Each test prepares hooks and files
 * first and then calls open(), because a page shows the state as it stood when it was built, as
 * the last test shows by revisiting through PageView. The tests check each row's note, switch and
 * absent label. They also check that the switch installs and removes hooks with a toast, that a
 * failed install reports its error and reads the state back, and how dividers sit between rows.
 */
#include "ui/window/ShellPage.h"

#include <filesystem>
#include <fstream>

#include <QVBoxLayout>

#include "WindowFixture.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/SettingRow.h"
#include "ui/window/HookRow.h"
#include "ui/window/PageView.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;

// A missing label reads as "(none)", so the comparison fails with readable text instead of
// dereferencing null.
std::string textOf(const QLabel* label) { return label ? label->text().toStdString() : "(none)"; }

// The Terminals page over real hooks in a temporary home; which shells count
// as present is chosen with stand-in executables in a search folder.
class ShellPageTest : public WindowTest {
protected:
    // Each name becomes an empty file in bin, and owner_all replaces its permissions so the owner
    // may execute it.
    void present(const std::vector<std::string>& names) const {
        fs::create_directories(bin);
        for (const std::string& name : names) {
            std::ofstream(bin / name) << "";
            fs::permissions(bin / name, fs::perms::owner_all);
        }
    }
    // The page gets the fixture's hooks rather than the app's, so every action lands in the
    // temporary home; waiting for exposure lets later mouse and key events reach mapped widgets.
    // Each call replaces the previously owned page.
    window::ShellPage& open() {
        page = std::make_unique<window::ShellPage>(window::ShellPage::Parts{
            app->ui(), app->watcher(), app->clock(), app->storage(), hooks, app->historyScanner()});
        page->resize(1100, 760);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return *page;
    }
    // Rows are indexed by the Shell value, so this relies on rows() following the order of the
    // shells; at() throws if a row is missing.
    window::HookRow& row(Shell shell) const { return *page->rows().at(static_cast<std::size_t>(shell)); }
    // The click goes to the switch's centre; processEvents then runs the queued reaction (toast,
    // row update) before any expectation reads it.
    void flip(Shell shell) {
        kit::PillSwitch* control = row(shell).pillSwitch();
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        QCoreApplication::processEvents();
    }
    // With no toast shown, the result is "(none)", which no expectation matches.
    std::string toast() const { return app->ui().toast().value_or("(none)"); }

    // home and bin are declared before hooks, and members initialise in declaration order, so
    // hooks can read both paths.
    fs::path home = folder.path() / "home";
    fs::path bin = folder.path() / "shells";
    // The search list holds only bin, so a shell counts as present only once present() has put a
    // file for it there.
    ShellHooks hooks{
        home, "/opt/mulvo/bin/mulvo-check", {}, folder.path() / "backups", std::vector<std::string>{bin.string()}};
    std::unique_ptr<window::ShellPage> page;
};

TEST_F(ShellPageTest, EachRowTellsTheHookStateInWords) {
    present({"zsh", "bash", "fish"});
    hooks.install(Shell::zsh);
    hooks.install(Shell::bash);
    // Removing one startup file after install leaves bash with a block in only some files, which
    // the row reports as partly set up with its switch off.
    fs::remove(home / ".bash_profile"); // one startup file without its block
    // xonsh has no file in bin, yet its hook is installed; its row still gets a switch, shown on.
    hooks.install(Shell::xonsh);        // the shell is gone, the hook stayed
    open();

    struct Row {
        Shell shell;
        std::string note;
        // An empty optional marks a row expected to have no switch at all.
        std::optional<bool> on; // none: the absent text in place of a switch
    };
    // Listed in the order of the shells; fish is present but not hooked, so its note is whatever
    // Shells::hookNote gives.
    const Row rows[] = {
        {Shell::zsh, "Commands holding a secret aren't saved.", true},
        {Shell::bash, "Partly set up. Switch it off and on again to repair it.", false},
        {Shell::fish, std::string(Shells::hookNote(Shell::fish)), false},
        {Shell::nushell, "Install Nushell and it shows up here.", std::nullopt},
        {Shell::pwsh, "Install PowerShell and it shows up here.", std::nullopt},
        {Shell::xonsh, "Commands holding a secret aren't saved.", true},
    };
    ASSERT_EQ(page->rows().size(), std::size(rows));
    for (const Row& expected : rows) {
        const window::HookRow& shown = row(expected.shell);
        SCOPED_TRACE(Shells::title(expected.shell));
        EXPECT_EQ(shown.status().shell, expected.shell) << "rows in the order of the shells";
        EXPECT_EQ(textOf(shown.row()->title()), Shells::title(expected.shell));
        EXPECT_EQ(textOf(shown.row()->note()), expected.note);
        if (expected.on) {
            ASSERT_NE(shown.pillSwitch(), nullptr);
            EXPECT_EQ(shown.pillSwitch()->isChecked(), *expected.on);
        } else {
            EXPECT_EQ(shown.pillSwitch(), nullptr);
            // If the control is not a QLabel, dynamic_cast yields null and textOf gives "(none)",
            // failing the comparison.
            EXPECT_EQ(textOf(dynamic_cast<QLabel*>(shown.row()->control())), "Not on this computer");
        }
    }

    // Switched off, the absent shell's row asks for the shell.
    flip(Shell::xonsh);
    // Removing the last trace of an absent shell turns its row into the absent form with no
    // switch.
    EXPECT_EQ(toast(), "xonsh hook removed");
    EXPECT_EQ(row(Shell::xonsh).pillSwitch(), nullptr);
    EXPECT_EQ(textOf(row(Shell::xonsh).row()->note()), "Install xonsh and it shows up here.");
}

TEST_F(ShellPageTest, TheSwitchInstallsAndRemoves) {
    present({"zsh"});
    open();
    flip(Shell::zsh);
    EXPECT_EQ(toast(), "zsh hook added. Open a new window to use it.");
    EXPECT_TRUE(fs::exists(hooks.hookFile(Shell::zsh)));
    EXPECT_TRUE(fs::exists(home / ".zshrc"));
    // The note changes with the switch, from the not-hooked text to the hooked one.
    EXPECT_TRUE(row(Shell::zsh).pillSwitch()->isChecked());
    EXPECT_EQ(textOf(row(Shell::zsh).row()->note()), "Commands holding a secret aren't saved.");

    flip(Shell::zsh);
    EXPECT_EQ(toast(), "zsh hook removed");
    EXPECT_FALSE(fs::exists(home / ".zshrc"));
    EXPECT_FALSE(row(Shell::zsh).pillSwitch()->isChecked());

    // From the keyboard: the switch keeps its focus across the change.
    kit::PillSwitch* control = row(Shell::zsh).pillSwitch();
    // The pointer is taken after the second flip; if the row rebuilt its switch, control would
    // dangle and focus could not be kept.
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fs::exists(hooks.hookFile(Shell::zsh)));
    EXPECT_TRUE(control->hasFocus());
}

TEST_F(ShellPageTest, AFailedInstallShowsItsDescriptionAndTheStateReadBack) {
    present({"zsh"});
    // A regular file stands where the hooks folder should be, so writing the hook file fails with
    // the system's "Not a directory" text.
    fs::create_directories(hooks.hooksFolder().parent_path());
    std::ofstream(hooks.hooksFolder()) << "not a folder";
    open();
    flip(Shell::zsh);
    EXPECT_EQ(toast(), ShellHookError::unwritable(hooks.hookFile(Shell::zsh), "Not a directory").description());
    // The switch shows the state read back from disk, not the state the click asked for.
    EXPECT_FALSE(row(Shell::zsh).pillSwitch()->isChecked());
}

TEST_F(ShellPageTest, ADividerStandsAboveEveryRowButTheFirst) {
    open();
    QLayout* column = page->hooksCard()->content();
    // Six shell rows and five dividers make eleven items: rows at even indexes, dividers at odd
    // ones.
    ASSERT_EQ(column->count(), 11);
    for (int k = 0; k < column->count(); ++k) {
        QWidget* item = column->itemAt(k)->widget();
        SCOPED_TRACE(k);
        if (k % 2 == 0)
            EXPECT_NE(dynamic_cast<window::HookRow*>(item), nullptr);
        else
            EXPECT_NE(dynamic_cast<kit::Divider2*>(item), nullptr);
    }
}

// The window's page switch makes a new page on each visit, which reads the
// files as they are then.
TEST_F(ShellPageTest, ComingBackReadsTheFilesAgain) {
    // The model's HOME points at the fixture home, so model.shellHooks() writes where this test
    // looks.
    AppModel& model = build({{"HOME", home.string()}});
    window::PageView view(windowParts(model), thumbnails, settingsFakes.services(), helper);
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Selecting the page makes PageView build a ShellPage; processEvents lets the swap happen
    // before view.page() is read.
    model.ui().setPage(Page::shell);
    QCoreApplication::processEvents();
    auto* first = dynamic_cast<window::ShellPage*>(view.page());
    ASSERT_NE(first, nullptr);
    // Index 0 is zsh, the first shell, which has no hook yet.
    EXPECT_FALSE(first->statuses().at(0).hookInstalled);

    model.ui().setPage(Page::today);
    // The hook is installed while the Terminals page does not exist, so only a newly built page
    // can see it.
    model.shellHooks().install(Shell::zsh);
    model.ui().setPage(Page::shell);
    QCoreApplication::processEvents();
    auto* second = dynamic_cast<window::ShellPage*>(view.page());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->statuses().at(0).hookInstalled);
    EXPECT_TRUE(second->rows().at(0)->pillSwitch()->isChecked());
}

} // namespace
} // namespace mulvo::test
