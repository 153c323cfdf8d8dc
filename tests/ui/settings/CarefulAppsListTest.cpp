/*
 * Tests the careful-apps editor and its app chooser on the fixture's fake desktop. list() makes
 * fresh Preferences holding a given id list and an editor on them, and stored() reads the ids
 * back, so each test compares the chips shown with what was saved. The tests check chip order,
 * turning apps on and off, where keyboard focus goes, and adding apps with the reasons for
 * refusal. AppChooserTest adds a NoDisplay entry and a Hidden entry and builds a chooser whose add
 * callback is the editor's add, so the chooser's actions land in the same stored list. The static
 * offered() ordering is tested on its own.
 */
#include "ui/settings/CarefulAppsList.h"

#include <ranges>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "CarefulAppsFixture.h"
#include "support/MemoryDefaults.h"
#include "ui/kit/KitHost.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/PillButton.h"
#include "ui/settings/AppChooser.h"
#include "watch/Preferences.h"
#include "support/ReviewPictures.h"

namespace mulvo::test {
namespace {

using Strings = Preferences::Strings;

class CarefulAppsListTest : public CarefulAppsTest {
protected:
    // Each call makes new preferences over the same defaults and a new editor on them, so one test
    // can run several cases in turn.
    settings::CarefulAppsList& list(const Strings& stored) {
        preferences = std::make_unique<Preferences>(defaults);
        preferences->setCarefulApps(stored);
        editor = std::make_unique<settings::CarefulAppsList>(*preferences);
        return *editor;
    }
    // Each chip as its name, with "+" when on.
    std::vector<std::string> shown() {
        QApplication::processEvents(); // the old chips go
        std::vector<std::string> names;
        for (QAbstractButton* chip : editor->chips())
            names.push_back(chip->text().toStdString() + (chip->isChecked() ? "+" : ""));
        return names;
    }
    QAbstractButton* chip(const std::string& name) {
        for (QAbstractButton* chip : editor->chips())
            if (chip->text().toStdString() == name) return chip;
        // ADD_FAILURE records the failure but lets the test go on, and the helper returns null.
        ADD_FAILURE() << "no chip " << name;
        return nullptr;
    }
    // Reads the ids as Preferences holds them after the editor's writes.
    const Strings& stored() { return preferences->carefulApps(); }

    MemoryDefaults defaults;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<settings::CarefulAppsList> editor;
};

// The installed known apps come first in table order, followed by the other stored ids in stored
// order with duplicates dropped, shown by their entry's name or else by the id;
// {"gone.app","org.example.Notes","gone.app"} gives two off known chips, then "gone.app+" and
// "Notes+". In every case, showing the chips leaves the stored list unchanged.
TEST_F(CarefulAppsListTest, ChipsAreTheInstalledKnownAppsThenTheOthersOnTheList) {
    const struct {
        const char* what;
        Strings stored;
        std::vector<std::string> chips;
    } cases[] = {
        {"nothing on: the installed known apps, off, in table order", {}, {"Slack", "Firefox"}},
        {"a known app without a Linux build has no chip, and stays",
         {"com.apple.MobileSMS", "com.tinyspeck.slackmacgap"},
         {"Slack+", "Firefox"}},
        {"a known app stored by its Linux id is its row's chip", {"slack", "firefox"}, {"Slack+", "Firefox+"}},
        {"others in list order, by their entry's name, else the id",
         {"gone.app", "org.example.Notes", "gone.app"},
         {"Slack", "Firefox", "gone.app+", "Notes+"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list(c.stored);
        EXPECT_EQ(shown(), c.chips);
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_F(CarefulAppsListTest, ChipsTurnTheirAppOnAndOff) {
    // "notion.id" gets no chip here yet stays stored through every click, and "slack" is stored
    // twice.
    list({"slack", "notion.id", "org.example.Notes", "slack"});
    chip("Firefox")->click();
    // Turning an app on appends its row's id to the end of the list.
    EXPECT_EQ(stored(), (Strings{"slack", "notion.id", "org.example.Notes", "slack", "org.mozilla.firefox"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Slack+", "Firefox+", "Notes+"}));

    chip("Slack")->click();
    // Turning a known app off removes every stored id of its row, including both copies of the
    // Linux id; turning it back on appends the row's id, not the Linux id.
    EXPECT_EQ(stored(), (Strings{"notion.id", "org.example.Notes", "org.mozilla.firefox"})) << "every id of the row";
    chip("Slack")->click();
    EXPECT_EQ(stored(),
              (Strings{"notion.id", "org.example.Notes", "org.mozilla.firefox", "com.tinyspeck.slackmacgap"}));

    chip("Notes")->click();
    EXPECT_EQ(stored(), (Strings{"notion.id", "org.mozilla.firefox", "com.tinyspeck.slackmacgap"}));
    // Turning off an app from outside the table removes its id and its chip, leaving only the
    // known rows.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Slack+", "Firefox+"})) << "the other app's chip goes";
}

// Space on a chip keeps the keyboard in the list: on the same chip when it
// stays, on the one after it when it goes, on "Add an app…" after the last.
TEST_F(CarefulAppsListTest, TheKeyboardStaysInTheListAsChipsGo) {
    list({"gone.app", "org.example.Notes"});
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(editor.get());
    // The fixture owns the editor: it leaves the window before the window goes.
    const std::unique_ptr<QWidget, void (*)(QWidget*)> lent(editor.get(), [](QWidget* w) { w->setParent(nullptr); });
    column->addWidget(new kit::PillButton(QStringLiteral("Further down"))); // where the focus must not go
    window.show();
    // Focus only lands on widgets in the active window, so the window is made active before any
    // setFocus.
    QApplication::setActiveWindow(&window);
    const struct {
        const char* pressed;
        const char* then; // null: the add button
    } steps[] = {{"Firefox", "Firefox"}, {"gone.app", "Notes"}, {"Notes", nullptr}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pressed);
        // Focus is set only when it is elsewhere, so the third step presses Space where the editor
        // left focus after the second.
        if (QApplication::focusWidget() != chip(step.pressed)) chip(step.pressed)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QApplication::processEvents(); // the old chips go
        QWidget* expected = step.then ? chip(step.then) : editor->addButton();
        EXPECT_EQ(QApplication::focusWidget(), expected);
        // The focused widget must be a KitButton that draws its focus look, so the move reads as
        // keyboard focus.
        const auto* button = dynamic_cast<kit::KitButton*>(QApplication::focusWidget());
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->showsFocus());
    }
    EXPECT_EQ(shown(), (std::vector<std::string>{"Slack", "Firefox+"}));
}

// add returns nullopt on success or a sentence saying why not. An app already on by any id of its
// row is refused with storage unchanged, and a known app is stored under its row's id after the
// ids already there.
TEST_F(CarefulAppsListTest, AddsAnAppOnceOrSaysWhy) {
    const struct {
        const char* what;
        Strings stored;
        const char* chosen;
        Strings after;
        std::optional<std::string> why;
    } cases[] = {
        {"an app already on",
         {"org.example.Notes"},
         "org.example.Notes",
         {"org.example.Notes"},
         "Notes is on the list already."},
        {"a known app on by its Linux id", {"firefox"}, "firefox", {"firefox"}, "Firefox is on the list already."},
        {"a known app is stored under its row's id", {}, "firefox", {"org.mozilla.firefox"}, std::nullopt},
        {"after the others", {"x"}, "slack", {"x", "com.tinyspeck.slackmacgap"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list(c.stored);
        EXPECT_EQ(editor->add(*DesktopEntries::load(file(c.chosen))), c.why);
        EXPECT_EQ(stored(), c.after);
    }
    list({});
    editor->add(*DesktopEntries::load(file("firefox")));
    // Adding a known app through add only checks its existing chip.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Slack", "Firefox+"})) << "its chip turns on; no second chip";
}

class AppChooserTest : public CarefulAppsListTest {
protected:
    // SetUp adds a NoDisplay entry and a Hidden entry to the system folder, starts from an empty
    // list, and builds a chooser whose add callback is the editor's add, so its refusals are the
    // editor's sentences.
    void SetUp() override {
        CarefulAppsListTest::SetUp();
        std::ofstream(systemApps() / "helper.desktop")
            << "[Desktop Entry]\nType=Application\nName=Helper\nExec=helper\nNoDisplay=true\n";
        std::ofstream(systemApps() / "gone.desktop")
            << "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n";
        list({});
        chooser = std::make_unique<settings::AppChooser>(
            entries, [this](const DesktopEntry& entry) { return editor->add(entry); }, "Add");
        chooser->show();
    }
    // The names listed and not filtered out, in order.
    QStringList listed() const {
        QStringList names;
        // Items are hidden when the search text filters them out.
        for (int row = 0; row < chooser->list().count(); ++row)
            if (!chooser->list().item(row)->isHidden()) names << chooser->list().item(row)->text();
        return names;
    }
    QString current() const {
        // An empty string when no item is current.
        return chooser->list().currentItem() ? chooser->list().currentItem()->text() : QString();
    }

    DesktopEntries entries;
    std::unique_ptr<settings::AppChooser> chooser;
};

TEST_F(AppChooserTest, ListsTheAppsByNameWithoutHiddenEntries) {
    // The NoDisplay, Hidden and Link entries are left out, the apps sort by name, and the first
    // becomes current.
    EXPECT_EQ(listed(), (QStringList{"Firefox", "Notes", "Slack"}));
    EXPECT_EQ(current(), "Firefox");
}

// A program's settings dialog is no app to add where the program has a main
// entry, and comes after the apps where it has none; entries as Debian 12's
// mousepad, xfce4-terminal and xfce4-clipman install them.
TEST(AppChooserOffersTest, SettingsDialogsLastOrLeftOut) {
    // The two settings dialogs whose Exec program also has a main entry are dropped, as is the
    // NoDisplay entry. The other two dialogs follow the three apps, and each group is in name
    // order.
    const char* texts[] = {
        "[Desktop Entry]\nName=Text Editor Settings\nExec=mousepad --preferences\nType=Application\n"
        "Categories=XFCE;GTK;Settings;DesktopSettings;X-XFCE-SettingsDialog;X-XFCE-PersonalSettings;\n",
        "[Desktop Entry]\nName=Mousepad\nExec=mousepad %U\nType=Application\nCategories=Utility;TextEditor;GTK;\n",
        "[Desktop Entry]\nName=Xfce Terminal Settings\nExec=xfce4-terminal --preferences\nType=Application\n"
        "Categories=XFCE;GTK;Settings;DesktopSettings;X-XFCE-SettingsDialog;X-XFCE-PersonalSettings;\n",
        "[Desktop Entry]\nName=Xfce Terminal\nExec=xfce4-terminal\nType=Application\n"
        "Categories=GTK;System;TerminalEmulator;\n",
        "[Desktop Entry]\nName=Clipboard Manager Settings\nExec=xfce4-clipman-settings\nType=Application\n"
        "Categories=XFCE;GTK;Settings;DesktopSettings;X-XFCE-SettingsDialog;X-XFCE-PersonalSettings;\n",
        "[Desktop Entry]\nName=Clipboard Manager\nTryExec=xfce4-clipman\nExec=xfce4-clipman\nType=Application\n"
        "Categories=GTK;Utility;TrayIcon;\n",
        "[Desktop Entry]\nName=Accessibility\nExec=xfce4-accessibility-settings\nType=Application\n"
        "Categories=XFCE;GTK;Settings;DesktopSettings;X-XFCE-SettingsDialog;\n",
        "[Desktop Entry]\nName=LibreOffice XSLT based filters\nExec=libreoffice %U\nType=Application\n"
        "NoDisplay=true\n",
    };
    std::vector<DesktopEntry> all;
    for (const char* text : texts) all.push_back(*DesktopEntries::parse(text, "id", "C"));
    std::vector<std::string> names;
    for (const DesktopEntry& entry : settings::AppChooser::offered(all)) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Clipboard Manager", "Mousepad", "Xfce Terminal", "Accessibility",
                                               "Clipboard Manager Settings"}));
}

// Names sort as people read them, whatever their case: by the locale's
// collation, and without one (the C locale) still regardless of case.
TEST(AppChooserOffersTest, NamesSortAsPeopleReadThem) {
    // The default locale is saved here and restored after the loop, so later tests keep the
    // process's locale.
    const QLocale before;
    const struct {
        const char* locale;
        std::vector<std::string> expected;
    } cases[] = {
        {"C", {"apple", "fish", "Mousepad", "Xfce Terminal", "zsh"}},
        {"en_US", {"apple", "\u00C9diteur", "fish", "Mousepad", "Xfce Terminal", "zsh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        std::vector<DesktopEntry> all;
        // Entries are built in reverse of the expected order, so the sort has to move them. Under
        // C, byte order would put "Mousepad" before "apple" ('M' is 0x4D, 'a' is 0x61), and the
        // expected list rules that out.
        for (const std::string& name : c.expected | std::views::reverse)
            all.push_back(
                *DesktopEntries::parse("[Desktop Entry]\nName=" + name + "\nExec=x\nType=Application\n", "id", "C"));
        std::vector<std::string> names;
        for (const DesktopEntry& entry : settings::AppChooser::offered(all)) names.push_back(entry.name);
        EXPECT_EQ(names, c.expected);
    }
    QLocale::setDefault(before);
}

// None of the entries names an icon, yet every item has a non-null icon whose pixmap at the list's
// icon size has exactly that size.
TEST_F(AppChooserTest, EveryRowHasAnIconAndOtherFileOpensWhereAppsAreInstalled) {
    // The fixture's entries name no icon: each row holds a tile of the same size.
    ASSERT_GT(chooser->list().count(), 0);
    for (int row = 0; row < chooser->list().count(); ++row) {
        const QIcon icon = chooser->list().item(row)->icon();
        EXPECT_FALSE(icon.isNull()) << row;
        EXPECT_EQ(icon.pixmap(chooser->list().iconSize()).size(), chooser->list().iconSize()) << row;
    }

    // otherFolder is the system data folder's applications, not XDG_DATA_HOME's.
    EXPECT_EQ(settings::AppChooser::otherFolder(), systemApps()) << "not the user's own folder";
    // A data folder without entries before it (/usr/local/share on Debian) is passed over.
    std::filesystem::create_directories(folder.path() / "local" / "applications");
    // With a data folder listed first whose applications folder is empty, otherFolder still picks
    // the later folder that holds entries.
    ScopedEnv dirs("XDG_DATA_DIRS", (folder.path() / "local").string() + ":" + (folder.path() / "share").string());
    EXPECT_EQ(settings::AppChooser::otherFolder(), systemApps());
}

TEST_F(AppChooserTest, PicturesInBothPalettesAtTwiceTheScale) {
    // Adds a settings entry, a lower-case name and an entry whose Icon is an absolute PNG path,
    // all written before the pictured chooser is built.
    std::ofstream(systemApps() / "org.example.Settings.desktop")
        << "[Desktop Entry]\nType=Application\nName=Notes Settings\nExec=notes-settings\nCategories=Settings;\n";
    // A name in lower case, sorted among the others.
    entry("fish", "Application", "fish");
    // One app with an icon of its own, beside the blank tiles.
    std::filesystem::create_directories(folder.path() / "icons");
    kit::MulvoMark::icon(48).save(QString::fromStdString((folder.path() / "icons" / "mark.png").string()));
    std::ofstream(systemApps() / "org.example.Marked.desktop")
        << "[Desktop Entry]\nType=Application\nName=Marked\nExec=marked\nIcon="
        << (folder.path() / "icons" / "mark.png").string() << "\n";
    picturedInBothPalettes("app-chooser", [&](bool night) {
        // A fresh host for each palette; the callback always returns nullopt, so nothing is added
        // while picturing.
        KitHost host(night ? Theme::night : Theme::day);
        settings::AppChooser shown(
            entries, [](const DesktopEntry&) { return std::nullopt; }, "Add", &host.root());
        shown.show();
        // A window of its own: drawn whole, not through its parent.
        QImage image(shown.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        shown.render(&image);
        return image;
    });
}

TEST_F(AppChooserTest, TypingFiltersAndTheKeysChooseAndAdd) {
    QLineEdit& field = chooser->searchField();
    // "o" keeps the two entries whose name or id contains it.
    QTest::keyClicks(&field, "o");
    EXPECT_EQ(listed(), (QStringList{"Firefox", "Notes"})) << "by name or id";
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(current(), "Notes");
    QTest::keyClick(&field, Qt::Key_Down);
    // Down moves the current item and stops at the last visible one, and Up moves back.
    EXPECT_EQ(current(), "Notes") << "stays on the last";
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(current(), "Firefox");
    // The field now reads "otes", which only one entry matches, and the current item follows it.
    QTest::keyClicks(&field, "tes");
    EXPECT_EQ(listed(), QStringList{"Notes"});
    EXPECT_EQ(current(), "Notes");
    // Return adds the current entry, accepts the dialog and hides it.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(stored(), Strings{"org.example.Notes"});
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    EXPECT_FALSE(chooser->isVisible());

    field.setText({});
    QTest::keyClicks(&field, "nothing like it");
    EXPECT_TRUE(listed().isEmpty());
    // With nothing listed, Return adds nothing.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(stored(), Strings{"org.example.Notes"}) << "nothing chosen, nothing added";
}

TEST_F(AppChooserTest, AnEntryThatCannotBeAddedSaysWhy) {
    // A file with no desktop-entry group, for the "no entry" case.
    std::ofstream(folder.path() / "notes.txt") << "not a desktop entry\n";
    const struct {
        const char* what;
        std::filesystem::path file;
        QString why;
    } cases[] = {
        {"a file that is no entry", folder.path() / "notes.txt",
         "notes.txt is no application's desktop entry, so there is no app to add."},
        {"a link entry", file("link"), "link.desktop is no application's desktop entry, so there is no app to add."},
        {"a missing file", folder.path() / "missing.desktop",
         "missing.desktop is no application's desktop entry, so there is no app to add."},
        {"an entry the menus hide", file("helper"),
         "helper.desktop is hidden from the desktop's menus: it is no app you paste into."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each refusal names the file, stores nothing and keeps the dialog open; a NoDisplay entry
        // gets its own sentence.
        chooser->addFile(c.file);
        EXPECT_EQ(chooser->message(), c.why);
        EXPECT_TRUE(chooser->isVisible());
    }
    EXPECT_EQ(stored(), Strings{});

    // With an app already on, choosing it again shows the editor's refusal and the chooser stays
    // open.
    editor->add(*DesktopEntries::load(file("slack")));
    QTest::keyClicks(&chooser->searchField(), "slack");
    QTest::keyClick(&chooser->searchField(), Qt::Key_Return);
    EXPECT_EQ(chooser->message(), "Slack is on the list already.");
    EXPECT_TRUE(chooser->isVisible());

    // A desktop file from elsewhere, outside the data folders: no window goes
    // by its file's name, so its program is stored.
    const std::filesystem::path elsewhere = folder.path() / "my-tool.desktop";
    std::ofstream(elsewhere) << "[Desktop Entry]\nType=Application\nName=Tool\nExec=/opt/tool/bin/tool --x %U\n";
    chooser->addFile(elsewhere);
    // The Exec "/opt/tool/bin/tool --x %U" is stored as "tool", after the earlier id, and the
    // dialog closes.
    EXPECT_EQ(stored(), (Strings{"com.tinyspeck.slackmacgap", "tool"}));
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(CarefulAppsListTest, AddAnAppOpensTheChooserAndACancelChangesNothing) {
    list({});
    // addApp runs the chooser modally, so the typing is queued on a zero-delay timer that fires
    // inside the modal loop and drives whichever chooser is the active modal widget; Escape
    // cancels and Return adds the filtered match.
    const auto answer = [](const char* typed, bool add) {
        QTimer::singleShot(0, [typed, add] {
            auto* chooser = dynamic_cast<settings::AppChooser*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            QTest::keyClicks(&chooser->searchField(), typed);
            QTest::keyClick(&chooser->searchField(), add ? Qt::Key_Return : Qt::Key_Escape);
        });
    };
    answer("fire", false);
    editor->addApp();
    EXPECT_EQ(stored(), Strings{}) << "a cancel changes nothing";
    answer("fire", true);
    editor->addApp();
    EXPECT_EQ(stored(), Strings{"org.mozilla.firefox"});
}

TEST_F(CarefulAppsListTest, PicturesInBothPalettes) {
    // Stores a known app by its Linux id, an app that has an entry, and an id with none.
    list({"slack", "org.example.Notes", "gone.app"});
    picturedInBothPalettes("careful-apps", [&](bool night) {
        KitHost host(night ? Theme::night : Theme::day);
        auto* frame = host.add(new QWidget);
        frame->setAutoFillBackground(true); // the window's background, as on the page
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(16, 16, 16, 16);
        // The editor is rebuilt inside each palette's frame.
        editor = std::make_unique<settings::CarefulAppsList>(*preferences);
        layout->addWidget(editor.get());
        // The frame is 360 wide and as tall as its layout asks for at that width.
        frame->resize(360, frame->heightForWidth(360));
        host.show();
        chip("Firefox")->setFocus(Qt::TabFocusReason); // the keyboard's hover look
        const QImage image = painted(*frame, 2);
        // Reset while the frame still holds it, so the frame's destruction does not delete it a
        // second time.
        editor.reset();
        return image;
    });
}

} // namespace
} // namespace mulvo::test
