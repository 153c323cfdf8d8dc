#include <sys/time.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QVariantAnimation>

#include "WindowFixture.h"
#include "support/IcuLocale.h"
#include "support/TextRecorder.h"
#include "ui/kit/BusyLabel.h"
#include "ui/kit/Card.h"
#include "ui/kit/Chip.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Spinner.h"
#include "ui/scaffold/EmptyNote.h"
#include "ui/scaffold/ModalBackdrop.h"
#include "ui/scaffold/ModalCard.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/window/FindingRow.h"
#include "ui/window/HistoryResults.h"
#include "ui/window/HistoryWords.h"
#include "ui/window/ShellPage.h"
#include "support/ReviewPictures.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;
using Kind = kit::PillButtonStyle::Kind;

// Made-up keys of three providers, which the shipped rules find.
const std::string github = "ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5";
const std::string aws = "AKIAZ7Q4RTXW3LMN5PKD";
const std::string stripe = "sk_live_51HqLyjWDarjtT1zdp7dcXq9P";

const std::string bashHistory =
    "ls -la\nexport GITHUB_TOKEN=" + github + "\ncd src\naws configure set aws_access_key_id " + aws + "\nmake test\n";
// Thursday 15 January 2026, 11:00 and 11:01 in Berlin.
const std::string zshHistory = ": 1768471200:0;git status\n: 1768471260:0;export STRIPE_KEY=" + stripe + "\n";

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Holds the first detector call after it is armed until released, so that a
// test sees a scan while it runs.
class Gate {
public:
    void arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
        released_ = false;
    }
    void pass() {
        std::unique_lock lock(mutex_);
        if (!armed_) return;
        armed_ = false;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        held_ = false;
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false, held_ = false, released_ = false;
};

// The Terminals page over the model's real engine and shipped rules, in a
// temporary home with a bash history holding two keys, a zsh history holding
// one and a fish history with a stray line. Its scans ask the detector
// through a gate.
class ShellHistoryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Two scans at once need two workers, whatever the machine.
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        clock.setWallClock(std::chrono::time_point_cast<WallTime::duration>(localDate(2026, 1, 15, 12, 0)));
        write(home / ".bash_history", bashHistory);
        write(home / ".zsh_history", zshHistory);
        write(home / ".local/share/fish/fish_history", "stray\n- cmd: ls\n");
        scanner.emplace(home, HistoryScanner::Environment{}, [this, real = app->detector()](const std::string& line) {
            gate.pass();
            return real(line);
        });
    }
    void TearDown() override {
        gate.release();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        WindowTest::TearDown();
    }

    window::ShellPage& open() {
        page = std::make_unique<window::ShellPage>(window::ShellPage::Parts{
            app->ui(), app->watcher(), app->clock(), app->storage(), app->shellHooks(), *scanner});
        kit::KitRoot::set(*page, Theme::day);
        page->resize(1100, 1400);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return *page;
    }
    // Lets every scan end and the page take what they found.
    void finish() {
        QThreadPool::globalInstance()->waitForDone();
        settle();
    }
    void settle() {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        kit::finishTweens(*page);
    }
    void look() {
        ASSERT_TRUE(page->lookButton()->isEnabled());
        page->lookButton()->click();
    }
    // A scan run to its end from the look button.
    void scanned() {
        look();
        finish();
        ASSERT_TRUE(page->results());
    }
    window::HistoryResults& results() const { return *page->results(); }
    const std::vector<window::FindingRow*>& rows() const { return page->results()->rows(); }
    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 4, widget->height() / 2));
        settle();
    }
    void untick(const std::string& fileName) {
        for (window::FindingRow* row : rows())
            if (row->id().starts_with((home / fileName).string() + "#")) click(row);
    }
    // Asks, confirms and lets the removal's worker end.
    void removePicked() {
        results().removeButton()->click();
        settle();
        page->confirmButton()->click();
        // A scan held at the gate may keep running meanwhile.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->removing(); }, 60000));
        settle();
    }
    // Every text the history section draws.
    QString section() {
        settle();
        return TextRecorder(*page->historySection()).all();
    }
    std::string toast() const { return app->ui().toast().value_or("(none)"); }
    std::string text(const QLabel* label) const { return label ? label->text().toStdString() : "(none)"; }

    IcuLocale locale{"en_US", "Europe/Berlin"};
    fs::path home = folder.path() / "home";
    Gate gate;
    std::optional<HistoryScanner> scanner;
    std::unique_ptr<window::ShellPage> page;
};

TEST_F(ShellHistoryTest, BeforeDuringAndAfterAScan) {
    open();
    EXPECT_EQ(section().toStdString(), "SECRETS ALREADY IN HISTORY\nLook for secrets");
    EXPECT_EQ(page->lookButton()->pillStyle(), kit::PillButtonStyle::pill(Kind::primary, true));
    EXPECT_FALSE(page->undoButton()->isVisible());
    EXPECT_FALSE(page->results());

    gate.arm();
    look();
    gate.waitUntilHeld();
    EXPECT_TRUE(page->scanning());
    EXPECT_FALSE(page->lookButton()->isEnabled());
    EXPECT_EQ(page->lookLabel()->shownText(), "Looking…");
    EXPECT_TRUE(page->lookLabel()->spinner()->isVisible());
    gate.release();
    finish();

    EXPECT_FALSE(page->scanning());
    EXPECT_TRUE(page->lookButton()->isEnabled());
    EXPECT_EQ(page->lookLabel()->shownText(), "Look again");
    EXPECT_EQ(page->lookButton()->pillStyle(), kit::PillButtonStyle::pill(Kind::secondary, true));
    ASSERT_EQ(rows().size(), 3U);
    EXPECT_EQ(page->picked().size(), 3U) << "every finding ticked";
    for (window::FindingRow* row : rows()) EXPECT_TRUE(row->isChecked());
    EXPECT_EQ(text(results().pickedLine()), "Picked 3 of 3");
    EXPECT_EQ(results().removeButton()->text(), "Remove 3 from history…");

    // A second scan keeps the first one's results until it ends.
    gate.arm();
    look();
    gate.waitUntilHeld();
    EXPECT_FALSE(page->lookButton()->isEnabled());
    EXPECT_EQ(rows().size(), 3U);
    EXPECT_TRUE(section().contains("Picked 3 of 3"));
    gate.release();
    finish();

    // Unticked one by one, by a click and by Space; accessibility follows.
    click(rows()[0]);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(rows()[0]);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::CheckBox);
    EXPECT_FALSE(access->state().checked);
    rows()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rows()[1], Qt::Key_Space);
    click(rows()[2]);
    EXPECT_TRUE(page->picked().empty());
    EXPECT_EQ(text(results().pickedLine()), "Picked 0 of 3");
    EXPECT_EQ(results().removeButton()->text(), "Remove 0 from history…");
    EXPECT_FALSE(results().removeButton()->isEnabled());
    click(rows()[1]);
    EXPECT_TRUE(access->state().checked == false);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(rows()[1])->state().checked);
    EXPECT_EQ(text(results().pickedLine()), "Picked 1 of 3");
}

TEST_F(ShellHistoryTest, ACardPerFileWithFindingsAndTheFilesLeftAlone) {
    open();
    scanned();
    ASSERT_EQ(results().cards().size(), 2U);
    std::vector<QString> chips;
    for (kit::Card* card : results().cards())
        for (QWidget* child : card->findChildren<QWidget*>())
            if (auto* chip = dynamic_cast<kit::Chip*>(child)) chips.push_back(chip->text());
    std::sort(chips.begin(), chips.end());
    EXPECT_EQ(chips, (std::vector<QString>{"1 secret", "2 secrets"}));
    const QString drawn = section();
    EXPECT_TRUE(drawn.contains("~/.bash_history")) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains("~/.zsh_history"));
    EXPECT_EQ(text(results().leftAloneLine()),
              "Left alone, because Mulvo couldn't read them safely: ~/.local/share/fish/fish_history");
    // The zsh entry carries its day and time; the preview never shows a key.
    const auto dated = std::find_if(rows().begin(), rows().end(), [](auto* row) { return !row->when().isEmpty(); });
    ASSERT_NE(dated, rows().end());
    EXPECT_EQ((*dated)->when().toStdString(), "Today, 11:01\u202FAM");
    EXPECT_FALSE(drawn.contains(QString::fromStdString(github)));
    EXPECT_FALSE(drawn.contains(QString::fromStdString(stripe)));
}

TEST_F(ShellHistoryTest, WhatTheResultsShowForHandMadeReports) {
    open();
    const fs::path outside = "/srv/shared/.bash_history";
    HistoryFinding finding;
    finding.file = outside;
    finding.preview = "export T=ghp_••••••••";
    finding.kind = "GitHub token";
    struct Case {
        std::string name;
        std::vector<HistoryFileReport> reports;
        std::string empty;     // the empty note's text, or "" for cards
        std::string leftAlone; // "" for none
    };
    const Case cases[] = {
        {"findings and a problem in one report: both places",
         {{outside, "bash", HistoryFormat::lines, 4, {finding}, "Not a bash history file"}},
         "",
         "Left alone, because Mulvo couldn't read them safely: /srv/shared/.bash_history"},
        {"one file with one entry",
         {{home / ".bash_history", "bash", HistoryFormat::lines, 1, {}, {}}},
         "Looked through 1 history file with 1 entry.",
         ""},
        {"no files", {}, "Looked through 0 history files with 0 entries.", ""},
        {"two files, one unread",
         {{home / ".bash_history", "bash", HistoryFormat::lines, 5, {}, {}},
          {home / ".local/share/fish/fish_history", "fish", HistoryFormat::fish, 0, {}, "Not a fish history file"}},
         "Looked through 2 history files with 5 entries.",
         "Left alone, because Mulvo couldn't read them safely: ~/.local/share/fish/fish_history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->showReports(c.reports);
        settle();
        if (c.empty.empty()) {
            EXPECT_EQ(results().cards().size(), 1U);
            EXPECT_EQ(results().emptyNote(), nullptr);
            EXPECT_TRUE(section().contains("/srv/shared/.bash_history\n"));
        } else {
            EXPECT_TRUE(results().cards().empty());
            ASSERT_NE(results().emptyNote(), nullptr);
            EXPECT_EQ(TextRecorder(*results().emptyNote()).all().toStdString(), "No secrets found.\n" + c.empty);
        }
        EXPECT_EQ(text(results().leftAloneLine()), c.leftAlone.empty() ? "(none)" : c.leftAlone);
        EXPECT_EQ(page->lookLabel()->shownText(), "Look again") << "also when nothing was found";
    }
}

TEST(HistoryWords, OnlyALeadingHomeFolderBecomesATilde) {
    using window::HistoryWords::shortPath;
    EXPECT_EQ(shortPath("/home/u/.bash_history", "/home/u"), "~/.bash_history");
    EXPECT_EQ(shortPath("/home/user/.bash_history", "/home/u"), "/home/user/.bash_history");
    EXPECT_EQ(shortPath("/home/u/.config/fish/home/u/x", "/home/u/"), "~/.config/fish/home/u/x");
    EXPECT_EQ(shortPath("/srv/home/u/.bash_history", "/home/u"), "/srv/home/u/.bash_history");
    EXPECT_EQ(shortPath("/home/u", "/home/u"), "/home/u");
    EXPECT_EQ(shortPath("/.bash_history", "/"), "/.bash_history");
}

// A row lays its preview out in at most two lines, the second cut in the
// middle, and is as tall as the lines it shows; only a click fades the box.
TEST(FindingRow, ShowsAtMostTwoLinesAndFadesOnlyOnAClick) {
    HistoryFinding finding;
    finding.kind = "GitHub token";
    finding.preview = "curl --header 'Authorization: Bearer ghp_••••••••' https://api.example.test/" +
                      std::string(120, 'x') + "/tail-end";
    window::FindingRow row(finding, true, Date(), [] {});
    const QStringList lines = row.previewLines(420);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QString::fromStdString(finding.preview).startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith("tail-end")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QChar(0x2026)));
    EXPECT_GT(row.heightForWidth(420), row.heightForWidth(4000));
    EXPECT_EQ(row.previewLines(4000), QStringList{QString::fromStdString(finding.preview)});

    row.resize(600, row.heightForWidth(600));
    row.setChecked(false);
    EXPECT_EQ(row.findChild<QVariantAnimation*>("check"), nullptr) << "a change from outside shows at once";
    row.click();
    EXPECT_TRUE(row.isChecked());
    auto* fade = row.findChild<QVariantAnimation*>("check");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 120);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
}

TEST_F(ShellHistoryTest, TheDialogClosesWithoutRemovingAnything) {
    open();
    scanned();
    untick(".bash_history");
    results().removeButton()->click();
    settle();
    ASSERT_TRUE(page->confirm());
    EXPECT_EQ(text(page->dialogCard()->title()), "Remove 1 entry?");
    EXPECT_TRUE(page->cancelButton()->hasFocus());

    QTest::keyClick(page->cancelButton(), Qt::Key_Return);
    QTest::keyClick(page->cancelButton(), Qt::Key_Enter);
    settle();
    EXPECT_TRUE(page->confirm()) << "Return answers nothing";

    QTest::keyClick(page->cancelButton(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(page->confirm());
    EXPECT_TRUE(results().removeButton()->hasFocus());

    results().removeButton()->click();
    settle();
    QTest::mouseClick(page->dialog()->backdrop(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    EXPECT_FALSE(page->confirm());

    results().removeButton()->click();
    page->cancelButton()->click();
    settle();
    EXPECT_FALSE(page->confirm());
    EXPECT_EQ(read(home / ".zsh_history"), zshHistory);
    EXPECT_EQ(read(home / ".bash_history"), bashHistory);
    EXPECT_FALSE(page->lastBackup());
}

TEST_F(ShellHistoryTest, RemovingTheTickedEntriesAndPuttingThemBack) {
    open();
    scanned();
    untick(".zsh_history");
    removePicked();
    EXPECT_EQ(toast(), "Removed 2 entries. A backup is kept.");
    EXPECT_EQ(read(home / ".bash_history"), "ls -la\ncd src\nmake test\n");
    EXPECT_EQ(read(home / ".zsh_history"), zshHistory);
    ASSERT_TRUE(page->lastBackup());
    EXPECT_EQ(*page->lastBackup(), dataFolder() / "Backups" / ("History " + ShellHooks::stamp(clock.now())));
    EXPECT_TRUE(page->undoButton()->isVisible());
    finish();
    ASSERT_EQ(rows().size(), 1U);
    EXPECT_EQ(page->picked(), std::set<std::string>{rows()[0]->id()}) << "what is left is ticked";
    EXPECT_FALSE(page->problemLine()->isVisible());

    page->undoButton()->click();
    EXPECT_EQ(toast(), "Put back 1 file");
    EXPECT_FALSE(page->undoButton()->isVisible());
    EXPECT_EQ(read(home / ".bash_history"), bashHistory);
    EXPECT_TRUE(page->scanning());
    finish();
    EXPECT_EQ(rows().size(), 3U);
}

// The removal runs on a worker with the page busy; two removals within one
// second each get a folder of their own, and undo takes the newest.
TEST_F(ShellHistoryTest, EachRemovalHasItsOwnBackupAndUndoTakesTheNewest) {
    open();
    scanned();
    untick(".bash_history");
    gate.arm(); // holds the removal's check scan
    results().removeButton()->click();
    settle();
    page->confirmButton()->click();
    gate.waitUntilHeld();
    settle();
    EXPECT_TRUE(page->removing());
    EXPECT_EQ(page->lookLabel()->shownText(), "Removing…");
    EXPECT_FALSE(page->lookButton()->isEnabled());
    EXPECT_FALSE(results().removeButton()->isEnabled());
    gate.release();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !page->removing(); }, 60000));
    finish();
    ASSERT_TRUE(page->lastBackup());
    const fs::path first = *page->lastBackup();
    EXPECT_EQ(read(home / ".zsh_history"), ": 1768471200:0;git status\n");

    ASSERT_EQ(rows().size(), 2U);
    removePicked();
    ASSERT_TRUE(page->lastBackup());
    EXPECT_EQ(page->lastBackup()->string(), first.string() + "-2");
    EXPECT_EQ(read(home / ".bash_history"), "ls -la\ncd src\nmake test\n");
    finish();

    page->undoButton()->click();
    EXPECT_EQ(read(home / ".bash_history"), bashHistory);
    EXPECT_EQ(read(home / ".zsh_history"), ": 1768471200:0;git status\n") << "the first removal stays";
    finish();
}

TEST_F(ShellHistoryTest, AFileThatCouldNotBeFinishedStaysInTheRedLineUntilTheNextScan) {
    open();
    scanned();
    untick(".bash_history");
    // zsh is writing its history right now.
    write(home / ".zsh_history.LOCK", "");
    const auto soon = std::chrono::system_clock::now() + std::chrono::minutes(1);
    const timeval times[2] = {{std::chrono::system_clock::to_time_t(soon), 0},
                              {std::chrono::system_clock::to_time_t(soon), 0}};
    ::utimes((home / ".zsh_history.LOCK").c_str(), times);
    removePicked();
    EXPECT_EQ(toast(), "Removed 0 entries. A backup is kept.");
    const std::string line = "Couldn't finish: ~/.zsh_history (zsh is writing this file right now. Try again.)";
    EXPECT_EQ(text(page->problemLine()), line);
    finish();
    EXPECT_TRUE(page->problemLine()->isVisible()) << "kept after the rescan";
    EXPECT_EQ(text(page->problemLine()), line);
    EXPECT_EQ(read(home / ".zsh_history"), zshHistory);

    look();
    EXPECT_FALSE(page->problemLine()->isVisible());
    finish();
}

TEST_F(ShellHistoryTest, UndoingARemovalThatBackedUpNothingShowsWhyAndKeepsTheButton) {
    open();
    scanned();
    untick(".zsh_history");
    write(home / ".bash_history", "ls -la\n"); // the keys went behind the page's back
    removePicked();
    EXPECT_EQ(toast(), "Removed 0 entries. A backup is kept.");
    EXPECT_EQ(text(page->problemLine()), "Couldn't finish: ~/.bash_history (some entries are still there)");
    finish();
    ASSERT_TRUE(page->lastBackup());
    EXPECT_FALSE(fs::exists(*page->lastBackup()));

    page->undoButton()->click();
    EXPECT_FALSE(page->scanning()) << "no rescan";
    EXPECT_TRUE(page->undoButton()->isVisible());
    const std::string why =
        ShellHookError::unreadable(*page->lastBackup() / "manifest.json", "No such file or directory").description();
    EXPECT_EQ(text(page->problemLine()), "Couldn't put the files back: " + why);
    EXPECT_EQ(toast(), "Removed 0 entries. A backup is kept.");
}

// A removal while the user's scan still runs: the removal's rescan ends
// first, and the older scan, which read a file before the removal, is dropped.
TEST_F(ShellHistoryTest, OnlyTheNewestScanIsShown) {
    open();
    scanned();
    gate.arm();
    look();
    gate.waitUntilHeld();
    removePicked();
    EXPECT_EQ(toast(), "Removed 3 entries. A backup is kept.");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !page->scanning(); }, 60000));
    settle();
    EXPECT_NE(results().emptyNote(), nullptr);

    gate.release();
    finish();
    EXPECT_FALSE(page->scanning());
    EXPECT_TRUE(results().cards().empty()) << "the older scan's findings never came back";
    EXPECT_NE(results().emptyNote(), nullptr);
}

TEST_F(ShellHistoryTest, APageGoneWhileItsScanRunsIsLeftAlone) {
    open();
    gate.arm();
    look();
    gate.waitUntilHeld();
    page.reset();
    gate.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(toast(), "(none)");
}

TEST_F(ShellHistoryTest, WithoutRulesThereIsNothingToLookWith) {
    AppModel& bare = build({{"HOME", home.string()}}, folder.path() / "no-rules");
    window::ShellPage shown(
        {bare.ui(), bare.watcher(), bare.clock(), bare.storage(), bare.shellHooks(), bare.historyScanner()});
    shown.resize(1100, 1400);
    shown.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.lookButton()->isEnabled());
    EXPECT_EQ(shown.lookLabel()->shownText(), "Look for secrets");
    EXPECT_FALSE(shown.results());
}

// Pictures of the page with results, and of its dialog, in both palettes,
// written for review beside the window's other pictures.
TEST_F(ShellHistoryTest, PicturesWithResults) {
    // A command too long for two lines, cut in the middle of the second.
    std::ofstream(home / ".bash_history", std::ios::app)
        << "curl --fail --silent --show-error --header 'Authorization: Bearer " << github
        << "' --header 'Accept: application/vnd.github+json' https://api.github.com/repos/example/project/releases"
           "/latest/assets/download?name=release-build-linux-x86_64.tar.gz\n";
    open();
    scanned();
    click(rows()[1]);
    rows().back()->setFocus(Qt::TabFocusReason); // the keyboard's look, on the card's last row
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    page->resize(1100, 900);
    const auto shown = [&](bool night) {
        kit::KitRoot::set(*page, night ? Theme::night : Theme::day);
        settle();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
    };
    for (const bool dialog : {false, true}) {
        page->setConfirm(dialog);
        picturedInBothPalettes(dialog ? "shell-history-remove" : "shell-history", [&](bool night) {
            shown(night);
            return page->grab().toImage();
        });
    }
    page->setConfirm(false);
    picturedInBothPalettes("shell-history@2x", [&](bool night) {
        shown(night);
        QImage twice(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
        twice.setDevicePixelRatio(2);
        page->render(&twice);
        return twice;
    });
}

} // namespace
} // namespace mulvo::test
