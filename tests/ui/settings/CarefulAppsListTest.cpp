#include "ui/settings/CarefulAppsList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "CarefulAppsFixture.h"
#include "ui/kit/KitHost.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

using Strings = Preferences::Strings;

class CarefulAppsListTest : public CarefulAppsTest {
protected:
    settings::CarefulAppsList& list(const Strings& stored) {
        app = &build();
        app->preferences().setCarefulApps(stored);
        editor = std::make_unique<settings::CarefulAppsList>(*app);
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
        ADD_FAILURE() << "no chip " << name;
        return nullptr;
    }
    const Strings& stored() { return app->preferences().carefulApps(); }

    AppModel* app = nullptr;
    std::unique_ptr<settings::CarefulAppsList> editor;
};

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
    list({"slack", "notion.id", "org.example.Notes", "slack"});
    chip("Firefox")->click();
    EXPECT_EQ(stored(), (Strings{"slack", "notion.id", "org.example.Notes", "slack", "org.mozilla.firefox"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Slack+", "Firefox+", "Notes+"}));

    chip("Slack")->click();
    EXPECT_EQ(stored(), (Strings{"notion.id", "org.example.Notes", "org.mozilla.firefox"})) << "every id of the row";
    chip("Slack")->click();
    EXPECT_EQ(stored(),
              (Strings{"notion.id", "org.example.Notes", "org.mozilla.firefox", "com.tinyspeck.slackmacgap"}));

    chip("Notes")->click();
    EXPECT_EQ(stored(), (Strings{"notion.id", "org.mozilla.firefox", "com.tinyspeck.slackmacgap"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Slack+", "Firefox+"})) << "the other app's chip goes";
}

TEST_F(CarefulAppsListTest, AddsTheAppsChosenOnceEach) {
    const struct {
        const char* what;
        Strings stored;
        std::vector<std::string> chosen;
        Strings after;
    } cases[] = {
        {"an app already on changes nothing", {"org.example.Notes"}, {"org.example.Notes"}, {"org.example.Notes"}},
        {"a known app on by its Linux id changes nothing", {"firefox"}, {"firefox"}, {"firefox"}},
        {"a known app is stored under its row's id", {}, {"firefox"}, {"org.mozilla.firefox"}},
        {"several, in the dialog's order",
         {"x"},
         {"org.example.Notes", "slack"},
         {"x", "org.example.Notes", "com.tinyspeck.slackmacgap"}},
        {"a link entry and a missing file are passed over",
         {},
         {"link", "missing", "org.example.Notes"},
         {"org.example.Notes"}},
        {"nothing chosen", {"x"}, {}, {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list(c.stored);
        std::vector<std::filesystem::path> files;
        for (const std::string& id : c.chosen) files.push_back(file(id));
        editor->add(files);
        EXPECT_EQ(stored(), c.after);
    }
    list({});
    editor->add({file("firefox")});
    EXPECT_EQ(shown(), (std::vector<std::string>{"Slack", "Firefox+"})) << "its chip turns on; no second chip";
}

TEST_F(CarefulAppsListTest, TheDialogOpensInTheSystemFolderAndAddsWhatIsTyped) {
    list({});
    EXPECT_EQ(settings::CarefulAppsList::startFolder(), systemApps());
    const auto answer = [](const QString& typed, bool accept) {
        QTimer::singleShot(0, [typed, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Ask before pasting here");
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Applications (*.desktop)"});
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            // Through QDialog, where accept() is public; the file dialog's own runs.
            QDialog* asked = dialog;
            if (accept)
                asked->accept();
            else
                asked->reject();
        });
    };
    answer(R"("org.example.Notes.desktop" "firefox.desktop")", false);
    editor->addApp();
    EXPECT_EQ(stored(), Strings{}) << "a cancel changes nothing";
    answer(R"("org.example.Notes.desktop" "firefox.desktop")", true);
    editor->addApp();
    EXPECT_EQ(stored(), (Strings{"org.example.Notes", "org.mozilla.firefox"}));
}

TEST_F(CarefulAppsListTest, PicturesInBothPalettes) {
    list({"slack", "org.example.Notes", "gone.app"});
    const std::filesystem::path pictures = std::filesystem::current_path() / "settings-pictures";
    std::filesystem::create_directories(pictures);
    for (const Theme theme : {Theme::day, Theme::night}) {
        KitHost host(theme);
        auto* frame = host.add(new QWidget);
        frame->setAutoFillBackground(true); // the window's background, as on the page
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(16, 16, 16, 16);
        editor = std::make_unique<settings::CarefulAppsList>(*app);
        layout->addWidget(editor.get());
        frame->resize(360, frame->heightForWidth(360));
        host.show();
        chip("Firefox")->setFocus(Qt::TabFocusReason); // the keyboard's hover look
        const QImage image = painted(*frame, 2);
        EXPECT_TRUE(image.save(QString::fromStdString(
            (pictures / (std::string("careful-apps-") + (theme.dark ? "night" : "day") + ".png")).string())));
        editor.reset();
    }
}

} // namespace
} // namespace mulvo::test
