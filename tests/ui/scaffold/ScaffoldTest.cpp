/*
 * Checks the layout of the page scaffold widgets, PageScroll with PageTitle and EmptyNote, and of
 * a ModalCard inside a ModalLayer. The fixture's show applies the day theme, sizes the window to
 * the given width by 700, waits until it is exposed and takes ownership of it. Each test then
 * compares widget geometry against the scaffold's constants, or grabs pixels.
 */
#include <memory>

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/kit/InkLabel.h"
#include "support/FindWidget.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/KitRoot.h"
#include "ui/scaffold/EmptyNote.h"
#include "ui/scaffold/ModalCard.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/scaffold/PageScroll.h"
#include "ui/scaffold/PageTitle.h"

namespace mulvo::test {
namespace {

using window::PageScroll;
using window::PageTitle;

// Repeated six times so that it wraps over several lines at every width tested.
const QString longText =
    QString("A note that goes on and on about the keys it found in your history files. ").repeated(6);

class ScaffoldTest : public testing::Test {
protected:
    static void SetUpTestSuite() { useStagedKitResources(); }
    // Shows `widget` in a themed window of `width` by 700.
    template <class Widget>
    Widget& show(Widget* widget, int width) {
        kit::KitRoot::set(*widget, Theme::day);
        widget->resize(width, 700);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
        // Resetting deletes the previous window, so within a loop only the latest one stays alive.
        shown.reset(widget);
        QCoreApplication::processEvents();
        return *widget;
    }
    static QList<QLabel*> labels(const QWidget& widget) { return widget.findChildren<QLabel*>(); }
    // A label shows all of its text: never shorter than its wrapped height.
    static void expectWhole(const QLabel& label) {
        // heightForWidth gives the height that the text needs at the label's current width;
        // anything less would clip it.
        EXPECT_GE(label.height(), label.heightForWidth(label.width())) << label.text().toStdString();
    }

    std::unique_ptr<QWidget> shown;
};

TEST_F(ScaffoldTest, AHeadingAloneIsAsTallAsItsTitle) {
    // With no kicker and no note, the heading holds one label and sits at the scroll's side and
    // top padding.
    auto& page = show(new PageScroll(new PageTitle(std::nullopt, "Terminals", std::nullopt), nullptr), 900);
    auto* heading = find<PageTitle>(page);
    const QList<QLabel*> texts = labels(*heading);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(heading->height(), texts[0]->height());
    EXPECT_EQ(heading->mapTo(&page, QPoint()), QPoint(PageScroll::side, PageScroll::top));
}

TEST_F(ScaffoldTest, TheNoteWrapsWithin620AndIsNeverCut) {
    auto& page = show(new PageScroll(new PageTitle("Kicker", "Title", longText), nullptr), 1200);
    const QList<QLabel*> texts = labels(*find<PageTitle>(page));
    ASSERT_EQ(texts.size(), 3);
    const QLabel& note = *texts[2];
    EXPECT_LE(note.width(), PageTitle::noteWidth);
    // More than two lines tall, so the note really wraps.
    EXPECT_GT(note.height(), 2 * note.fontMetrics().height());
    for (const QLabel* label : texts) expectWhole(*label);
}

TEST_F(ScaffoldTest, TheColumnKeepsItsWidthAtTheLeftOrShrinks) {
    // A zero column means the expected width is the viewport minus the side padding on each side;
    // otherwise it is the given width, for example 500 for the 500 cap.
    const struct {
        int window;
        int maxWidth;
        int column;
    } cases[] = {
        {1200, PageScroll::defaultMaxWidth, 780}, // the spare width lies to the right
        {600, PageScroll::defaultMaxWidth, 0},    // the viewport less the padding
        {1200, 500, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        auto* content = new window::EmptyNote("No history yet", "Short.");
        auto& page =
            show(new PageScroll(new PageTitle(std::nullopt, longText, longText), content, c.maxWidth), c.window);
        QWidget* column = page.column();
        // Chooses between the fixed width of the case and the one computed from the viewport.
        const int width = c.column ? c.column : page.viewport()->width() - 2 * PageScroll::side;
        EXPECT_EQ(column->width(), width);
        EXPECT_EQ(column->mapTo(&page, QPoint()).x(), PageScroll::side);
        EXPECT_EQ(content->width(), width) << "an empty note spans the column";
        for (const QLabel* label : labels(*column)) {
            EXPECT_LE(label->mapTo(column, QPoint()).x() + label->width(), width);
            expectWhole(*label);
        }
        const QWidget* heading = find<PageTitle>(page);
        // The content starts exactly one gap below the heading's bottom edge.
        EXPECT_EQ(content->y() - (heading->y() + heading->height()), PageScroll::gap);
    }
}

TEST_F(ScaffoldTest, AnEmptyNoteGrowsWithItsText) {
    auto* content = new window::EmptyNote("Nothing overheard", longText);
    show(new PageScroll(nullptr, content), 700);
    for (const QLabel* label : labels(*content)) expectWhole(*label);
    EXPECT_GT(content->height(), 3 * 20);
}

TEST_F(ScaffoldTest, OnlyAPressOutsideTheCardDismissesIt) {
    int dismissed = 0;
    auto* page = new QWidget;
    auto* card = new window::ModalCard("Remove 3 commands?", new QLabel("They go from your history."));
    auto* layer = new window::ModalLayer(
        card, [&] { ++dismissed; }, 180, page);
    show(page, 900);
    layer->setOpen(true, false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(card->isVisible());
    // A press inside the card must not dismiss it.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, card->geometry().center());
    EXPECT_EQ(dismissed, 0);
    // The point (5, 5) lies outside the card, so this press dismisses.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dismissed, 1);
}

TEST_F(ScaffoldTest, ADialogIs460WideOnTheWindowBackground) {
    for (const Theme t : {Theme::day, Theme::night}) {
        auto* card = new window::ModalCard("Undo?", new QLabel(longText));
        card->resize(card->sizeHint());
        kit::KitRoot::set(*card, t);
        EXPECT_EQ(card->sizeHint().width(), window::ModalCard::defaultWidth);
        const QImage image = card->grab().toImage();
        // Ten pixels down from the top lies on the card's background, and the top row is its
        // border line, in each theme.
        EXPECT_EQ(image.pixel(image.width() / 2, 10), t.bg().rgb());
        EXPECT_EQ(image.pixel(image.width() / 2, 0), t.line().rgb());
        EXPECT_EQ(card->width(), window::ModalCard::defaultWidth);
        // Deleted by hand, since this card never went through show.
        delete card;
    }
    // A third argument overrides the default width.
    window::ModalCard narrow("Undo?", nullptr, 320);
    EXPECT_EQ(narrow.sizeHint().width(), 320);
}

} // namespace
} // namespace mulvo::test
