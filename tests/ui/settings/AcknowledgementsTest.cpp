/*
 * Tests the acknowledgements sheet as it sits centred in an 1100×760 day-themed host window.
 * make() builds the sheet from a resource folder and lays it out, and settle() ends tweens and
 * drains events so that later checks read final geometry and visibility. The tests cover how
 * credit rows group into cards, opening one row at a time, the missing-licence sentence, the
 * staged licence files and their bylines, accessible text, the list's height cap and scrolling,
 * the close callback, and pictures in both palettes.
 */
#include "ui/settings/AcknowledgementsSheet.h"

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "Widgets.h"
#include "base/Unicode.h"
#include "support/TempFolder.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitHost.h"
#include "ui/settings/CreditRow.h"
#include "support/Paths.h"
#include "support/ReviewPictures.h"

namespace mulvo::test {
namespace {

using settings::AcknowledgementsSheet;
using settings::Credit;
using settings::CreditRow;

// Every test builds its sheet from this staged folder; the broken-licence test copies its Licences
// folder and damages the copy.
const std::filesystem::path staged = mulvo::test::stagePath("share/mulvo");

// The sheet centred in a window of the main window's size, as the root shows it.
class AcknowledgementsTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite, so every sheet built afterwards finds the
    // staged kit resources.
    static void SetUpTestSuite() { useStagedKitResources(); }
    // The theme is set and the host is shown and exposed before the sheet exists, so the sheet's
    // first layout happens in a visible window; the ASSERT ends SetUp if exposure never comes.
    void SetUp() override {
        kit::KitRoot::set(host, Theme::day);
        host.resize(1100, 760);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        make(staged);
    }

    // Deletes any earlier sheet first, so a test can rebuild from another folder; the done
    // callback only counts into closed. The sheet is sheetWidth wide and as tall as heightForWidth
    // gives for that width, then moved so its centre matches the host's.
    void make(const std::filesystem::path& resources) {
        delete sheet;
        sheet = new AcknowledgementsSheet([this] { ++closed; }, resources, &host);
        QRect at(0, 0, AcknowledgementsSheet::sheetWidth, sheet->heightForWidth(AcknowledgementsSheet::sheetWidth));
        at.moveCenter(host.rect().center());
        sheet->setGeometry(at);
        sheet->show();
        settle();
    }
    // As the event loop leaves it: moves ended, layouts passed up to the list.
    void settle() {
        kit::finishTweens(host);
        QCoreApplication::processEvents();
        // The first processEvents can post new layout requests; sending them and processing once
        // more lets a height asked for by an opened row reach the list before a test measures it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    CreditRow& row(std::size_t index) { return *sheet->rows().at(index); }
    void click(std::size_t index) {
        // The click lands in the centre of the row's button, in the button's own coordinates, and
        // settling afterwards means the open or close move has finished before any check.
        QTest::mouseClick(row(index).button(), Qt::LeftButton, {}, row(index).button()->rect().center());
        settle();
    }
    // One flag per row, in the sheet's row order, so a whole expected state compares in one
    // EXPECT.
    std::vector<bool> openRows() {
        std::vector<bool> open;
        for (const CreditRow* each : sheet->rows()) open.push_back(each->isOpen());
        return open;
    }

    QWidget host;
    AcknowledgementsSheet* sheet = nullptr;
    // Counts runs of the sheet's done callback; Escape and the close button each add one.
    int closed = 0;
};

// A card with n rows holds n−1 dividers, so the expected {2,1},{1,0},{2,1} gives the single-row
// card none; all five rows start closed with their panels hidden.
TEST_F(AcknowledgementsTest, ClosedItShowsThreeGroupsWithHairlinesOnlyBetweenRows) {
    QStringList titles;
    for (const auto* label : all<kit::GroupLabel>(*sheet)) titles << label->text();
    EXPECT_EQ(titles, (QStringList{"SECRET PATTERNS", "ICONS", "TYPEFACES"}));
    std::vector<std::pair<int, int>> cards; // rows, hairlines
    for (const auto* card : all<kit::Card>(*sheet))
        cards.emplace_back(int(all<CreditRow>(*card).size()), int(all<kit::Divider2>(*card).size()));
    EXPECT_EQ(cards, (std::vector<std::pair<int, int>>{{2, 1}, {1, 0}, {2, 1}}));
    EXPECT_EQ(openRows(), std::vector<bool>(5, false));
    for (const CreditRow* each : sheet->rows()) EXPECT_FALSE(each->panel()->isVisible());
}

// Clicking the open row closes it, so openness goes from 1 back to 0; opening row 0 and then
// clicking row 4 in the last card leaves only row 4 open, and open() reports the same name its
// licence file has in Licences.
TEST_F(AcknowledgementsTest, AClickOpensARowAnotherClosesItOrOpensAnother) {
    click(0);
    EXPECT_EQ(openRows(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(row(0).openness(), 1);
    EXPECT_TRUE(row(0).panel()->isVisible());
    click(0);
    EXPECT_EQ(openRows(), std::vector<bool>(5, false));
    EXPECT_EQ(row(0).openness(), 0);
    EXPECT_FALSE(row(0).panel()->isVisible());

    click(0);
    click(4);
    EXPECT_EQ(openRows(), (std::vector<bool>{false, false, false, false, true})) << "across groups too";
    EXPECT_EQ(sheet->open(), "dm-sans");
    EXPECT_FALSE(row(0).panel()->isVisible());
}

// The copy holds three damaged licences: one file removed, one overwritten with broken text, and
// one replaced by a directory of the same name. Rows 0, 3 and 4 must show Credit::missing, while
// row 1 keeps its file and shows its licence.
TEST_F(AcknowledgementsTest, AMissingOrBrokenLicenceShowsTheMissingSentence) {
    TempFolder folder;
    std::filesystem::copy(staged / "Licences", folder.path() / "Licences");
    std::filesystem::remove(folder.path() / "Licences" / "fraunces.txt");
    std::ofstream(folder.path() / "Licences" / "gitleaks.txt", std::ios::trunc) << "MIT \xff\xfe licence";
    std::filesystem::remove(folder.path() / "Licences" / "dm-sans.txt");
    std::filesystem::create_directory(folder.path() / "Licences" / "dm-sans.txt");
    make(folder.path());
    const struct {
        std::size_t row;
        bool missing;
    } cases[] = {{0, true}, {1, false}, {3, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(row(c.row).credit().name);
        click(c.row);
        const QString shown = row(c.row).licence()->text();
        // On failure the first 80 characters shown are printed, which is enough to tell the
        // missing sentence from a licence.
        EXPECT_EQ(shown == Credit::missing, c.missing) << shown.left(80).toStdString();
    }
}

// Every credit in every group needs a non-empty, valid UTF-8 file named after its file field.
TEST_F(AcknowledgementsTest, EveryStagedLicenceIsThereAsUtf8AndTheBylineNamesItsAuthor) {
    for (const Credit::Group& group : Credit::groups())
        for (const Credit& credit : group.credits) {
            SCOPED_TRACE(credit.file);
            const std::string bytes = fileBytes(staged / "Licences" / (credit.file + ".txt"));
            EXPECT_FALSE(bytes.empty());
            EXPECT_TRUE(Unicode::isValidUTF8(bytes));
        }
    // "Copyright (c) <year> <holder>"
    const std::string gitleaks = fileBytes(staged / "Licences" / "gitleaks.txt");
    const std::size_t line = gitleaks.find("Copyright (c) ");
    ASSERT_NE(line, std::string::npos);
    const std::size_t holder = gitleaks.find(' ', line + 14) + 1;
    const std::string author = gitleaks.substr(holder, gitleaks.find('\n', holder) - holder);
    // The first credit of the first group must read as that holder followed by " and
    // contributors".
    EXPECT_EQ(Credit::groups().front().credits.front().by, author + " and contributors");
    const std::string noseyparker = fileBytes(staged / "Licences" / "noseyparker.txt");
    const std::size_t licence = noseyparker.find("Apache License");
    const std::size_t notice = noseyparker.find("This product includes software from the Nosey Parker project");
    EXPECT_NE(licence, std::string::npos);
    EXPECT_NE(notice, std::string::npos);
    EXPECT_LT(licence, notice) << "the licence, then its notice";
}

TEST_F(AcknowledgementsTest, ARowReadsAsItsNameAndLicenceWithAHintThatFollowsIt) {
    // The button's name joins the credit's name and its licence; its description flips from Shows
    // to Hides once the row is open.
    EXPECT_EQ(row(0).button()->accessibleName(), "gitleaks rules, MIT");
    EXPECT_EQ(row(0).button()->accessibleDescription(), "Shows the licence");
    click(0);
    EXPECT_EQ(row(0).button()->accessibleDescription(), "Hides the licence");
}

TEST_F(AcknowledgementsTest, LongLicencesScrollInTheirPanelAndTheListNeverPassesItsHeight) {
    // Each click opens the next row and closes the one before it. Every time, the panel stays
    // within panelHeight, the list is exactly listHeight and scrolls, and the sheet's centre still
    // matches the host's.
    for (std::size_t i = 0; i < sheet->rows().size(); ++i) {
        SCOPED_TRACE(row(i).credit().name);
        click(i);
        EXPECT_LE(row(i).panel()->height(), CreditRow::panelHeight);
        EXPECT_LE(sheet->list()->height(), AcknowledgementsSheet::listHeight);
        EXPECT_EQ(sheet->list()->height(), AcknowledgementsSheet::listHeight) << "an open licence fills the list";
        EXPECT_GT(sheet->list()->verticalScrollBar()->maximum(), 0) << "the list scrolls as a whole";
        EXPECT_EQ(sheet->geometry().center(), host.rect().center());
    }
    // The loop leaves row 4 open, so this click opens row 1 alone; its long text fills the panel's
    // cap, scrolls inside it, and can be selected with the mouse.
    click(1); // Apache 2.0: some 200 lines
    EXPECT_EQ(row(1).panel()->height(), CreditRow::panelHeight);
    EXPECT_GT(row(1).panel()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(row(1).licence()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(AcknowledgementsTest, EscapeAndTheCloseButtonRunDone) {
    // Escape goes to the sheet itself; each of the two ways runs done exactly once.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    sheet->closeButton()->click();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(sheet->closeButton()->accessibleName(), "Close");
}

TEST_F(AcknowledgementsTest, PicturesClosedAndOpenInBothPalettes) {
    // Each palette gets four pictures, closed and with row 0 open, each at ratio 1 and 2, named
    // for example "credits-open@2x". The theme is set inside the callback, so the same sheet is
    // painted by day and by night.
    for (const bool open : {false, true}) {
        if (open) click(0);
        for (const int ratio : {1, 2})
            picturedInBothPalettes(std::string("credits") + (open ? "-open" : "-closed") + (ratio == 2 ? "@2x" : ""),
                                   [&](bool night) {
                                       kit::KitRoot::set(host, night ? Theme::night : Theme::day);
                                       return painted(*sheet, ratio);
                                   });
    }
}

} // namespace
} // namespace mulvo::test
