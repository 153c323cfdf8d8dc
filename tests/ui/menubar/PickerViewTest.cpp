#include <cstdlib>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "PickerFixture.h"
#include "ui/kit/HugePng.h"
#include "ui/kit/KitButton.h"
#include "store/KeyMaterial.h"
#include "ui/kit/Font.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/OpenRow.h"
#include "ui/menubar/PickerList.h"
#include "ui/menubar/PickerRow.h"
#include "ui/menubar/PickerView.h"
#include "ui/menubar/RestLine.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

class PickerViewTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        root = std::make_unique<PickerRoot>(app->clipParts(), *picker, paster, thumbnails, scheme);
        root->show();
    }
    void TearDown() override { root.reset(); }

    PickerView& view() { return root->view(); }
    PickerList& list() { return view().list(); }
    OpenRow* open() { return list().openRow(); }
    void type(const QString& text) {
        view().searchField().setText(text);
        Q_EMIT view().searchField().textEdited(text);
    }
    // The opened row's button labels, in order.
    std::vector<QString> buttons() {
        std::vector<QString> labels;
        for (QAbstractButton* button : open()->findChildren<QAbstractButton*>())
            if (!button->parent() || button->isVisibleTo(open())) labels.push_back(button->text());
        return labels;
    }
    // The text shown in the opened row's contents.
    QString shown(const char* name = "contents") {
        const QWidget* contents = open()->findChild<QWidget*>(name);
        const auto* label = qobject_cast<const QLabel*>(contents);
        return label ? label->text() : QString();
    }
    void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kit::finishTweens(*root);
    }
    // Opens the picker as the shortcut does, the keyboard in its field.
    void openOnTheField() {
        picker->open();
        settle();
        QApplication::setActiveWindow(root.get());
        view().searchField().setFocus(Qt::OtherFocusReason);
    }
    QImage picture() {
        settle();
        QImage image(PickerView::cardSize * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view().render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // Draws the view, so that its picture is asked for, until the cache has
    // every picture asked for.
    void decoded() {
        for (int round = 0; round < 10; ++round) {
            picture();
            QCoreApplication::processEvents();
            if (!thumbnails.decoding()) return;
            QSignalSpy arrived(&thumbnails, &kit::Thumbnails::arrived);
            ASSERT_TRUE(arrived.wait());
        }
    }
    // The opened row's picture; null when its contents are text.
    const QWidget* frame() {
        const QWidget* contents = open()->findChild<QWidget*>("contents");
        return qobject_cast<const QLabel*>(contents) ? nullptr : contents;
    }
    // Draws the view in both palettes, which must differ: a state the palette
    // does not reach would stay light at night. Saves the pictures when
    // MULVO_PICKER_PICTURES names a folder.
    void pictures(const QString& name) {
        QImage drawn[2];
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            scheme.set(brightness);
            const QImage image = picture();
            drawn[brightness == Brightness::dark] = image;
            if (const char* dir = std::getenv("MULVO_PICKER_PICTURES"))
                image.save(QString(dir) + "/picker-" + name +
                           (brightness == Brightness::dark ? "-night.png" : "-day.png"));
        }
        scheme.set(Brightness::light);
        EXPECT_NE(drawn[0], drawn[1]) << name.toStdString();
    }
    // Every text the view shows, its own and its children's.
    QString allTexts() {
        QString texts;
        for (const QLabel* label : view().findChildren<QLabel*>()) texts += label->text() + '\n';
        for (const QAbstractButton* button : view().findChildren<QAbstractButton*>()) texts += button->text() + '\n';
        return texts + view().searchField().text();
    }

    std::unique_ptr<PickerRoot> root;
};

TEST_F(PickerViewTest, CountsAndEmptyTexts) {
    const struct {
        int notes;
        const char* query;
        const char* count;
        QString empty;
    } cases[] = {
        {0, "", "0 copies", "What you copy lands here."},
        {0, "  ", "0 copies", "No copy matches “  ”."},
        {12, "Zz Top", "0 copies", "No copy matches “Zz Top”."},
        {12, "note 12", "1 copy", ""},
        {12, "", "12 copies", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        app->log().removeAll(false);
        notes(c.notes);
        picker->open();
        type(c.query);
        EXPECT_EQ(view().countText(), c.count);
        EXPECT_EQ(list().emptyText(), c.empty);
        EXPECT_EQ(open() != nullptr, c.notes > 0 && QString(c.count) != "0 copies");
    }
    EXPECT_EQ(open()->clip().title(), "Note 1");
}

TEST_F(PickerViewTest, TheOnlyMatchIsOpenedAndTheFieldHasTheFocusAtEachOpening) {
    notes(3);
    picker->open();
    type("note 2");
    ASSERT_TRUE(open());
    EXPECT_EQ(open()->clip().title(), "Note 2");
    EXPECT_TRUE(open()->isVisible());
    view().list().setFocus();
    picker->open();
    EXPECT_EQ(view().searchField().text(), "");
    EXPECT_TRUE(view().searchField().hasFocus() || QApplication::focusWidget() == nullptr);
}

TEST_F(PickerViewTest, RowsShowThePinOnlyWhenPinnedAndStayOnOneLine) {
    const Date now = std::chrono::time_point_cast<Date::duration>(clock.now());
    Clip sourceless = text(std::string(300, 'W'));
    sourceless.date = now - Seconds(300);
    Clip fromNotes = text("Short", "Notes");
    fromNotes.date = now - Seconds(300);
    EXPECT_EQ(PickerRow::subline(sourceless, now), "5 min");
    EXPECT_EQ(PickerRow::subline(fromNotes, now), "Notes · 5 min");

    const QSize size(540, PickerRow::height());
    const auto paint = [&](const Clip& clip) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::day.bg());
        QPainter painter(&image);
        PickerRow::paint(painter, QRectF(QPointF(), size), clip, Theme::day, now);
        return image;
    };
    // Anything drawn in the right end: the pin's place, and the padding.
    const auto inked = [&](const QImage& image, int fromRight) {
        for (int x = size.width() - fromRight; x < size.width(); ++x)
            for (int y = 0; y < size.height(); ++y)
                if (image.pixel(x, y) != Theme::day.bg().rgba()) return true;
        return false;
    };
    Clip pinned = fromNotes;
    pinned.pinned = true;
    EXPECT_TRUE(inked(paint(pinned), 24));
    EXPECT_FALSE(inked(paint(fromNotes), 24));
    EXPECT_FALSE(inked(paint(sourceless), static_cast<int>(PickerRow::padX)));
}

TEST_F(PickerViewTest, OpenedRowButtonsByKind) {
    Clip mixed = secret("GitHub token", "export TOKEN=ghp_x", "ghp_••••");
    mixed.mixed = true;
    Clip pinned = text("Kept");
    pinned.pinned = true;
    fill({secret("GitHub token", "ghp_x", "ghp_••••"), mixed, text("Plain words"), pinned});
    const struct {
        const char* title;
        std::vector<QString> buttons;
    } cases[] = {
        {"GitHub token", {"Password, then paste", "Once", "Peek", "Pin"}},
        {"Plain words", {"Paste", "Pin"}},
        {"Kept", {"Paste", "Unpin"}},
    };
    picker->open();
    for (const auto& c : cases) {
        picker->select(clip(c.title).id);
        settle();
        EXPECT_EQ(buttons(), c.buttons) << c.title;
    }
    picker->select(mixed.id);
    settle();
    EXPECT_EQ(buttons(), (std::vector<QString>{"Password, then paste", "Without keys", "Once", "Peek", "Pin"}));
    QAbstractButton* once = nullptr;
    for (QAbstractButton* button : open()->findChildren<QAbstractButton*>())
        if (button->text() == "Once") once = button;
    ASSERT_TRUE(once);
    EXPECT_EQ(once->toolTip(), OpenRow::onceHelp);
}

// Tab goes from the search field straight to the opened row's buttons, past
// the list, which shows no focus; the focused button shows its ring.
TEST_F(PickerViewTest, TabGoesFromTheFieldRoundTheOpenedRowsButtons) {
    fill({secret("GitHub token", "ghp_x", "ghp_••••"), text("Plain words")});
    openOnTheField();
    std::vector<QString> stops;
    for (int press = 0; press < 6; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        stops.push_back(button ? button->text() : QApplication::focusWidget()->metaObject()->className());
        if (stops.back() == "Once") pictures("focus-once");
    }
    EXPECT_EQ(stops, (std::vector<QString>{"Password, then paste", "Once", "Peek", "Pin", "QLineEdit",
                                           "Password, then paste"}));
}

// Pin remakes the row and Peek its buttons: the keyboard stays at the place
// it pressed, on Unpin, and on what stands where Peek stood.
TEST_F(PickerViewTest, PinAndPeekLeaveTheKeyboardWhereItPressed) {
    fill({secret("GitHub token", "ghp_x", "ghp_••••"), text("Plain words")});
    openOnTheField();
    const auto focused = [] {
        const auto* button = dynamic_cast<const kit::KitButton*>(QApplication::focusWidget());
        return button && button->showsFocus() ? button->text() : QString();
    };
    const auto tabTo = [&](const QString& label) {
        for (int press = 0; press < 6 && focused() != label; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return focused() == label;
    };
    ASSERT_TRUE(tabTo("Pin"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    ASSERT_TRUE(clip("GitHub token").pinned);
    EXPECT_EQ(focused(), "Unpin");

    ASSERT_TRUE(tabTo("Peek"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    auth.answer(OwnerAuthAnswer::Outcome::passed);
    settle();
    ASSERT_TRUE(open()->peeked());
    EXPECT_EQ(focused(), "Unpin");
    pictures("focus-unpin");
}

TEST_F(PickerViewTest, PasteLabelFollowsTheSettingsAndTheDisplay) {
    fill({secret("Password", "hunter2"), text("Plain")});
    const struct {
        bool askToShow, pasteDirectly, allowed;
        const char* secretLabel;
        const char* plainLabel;
    } cases[] = {
        {true, true, true, "Password, then paste", "Paste"},
        {true, true, false, "Password, then copy", "Copy"},
        {true, false, true, "Password, then copy", "Copy"},
        {false, true, true, "Paste", "Paste"},
        {false, false, true, "Copy", "Copy"},
        {false, true, false, "Copy", "Copy"},
    };
    picker->open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.secretLabel) + " " + c.plainLabel);
        app->preferences().setAskToShow(c.askToShow);
        app->preferences().setPasteDirectly(c.pasteDirectly);
        synthesis.hasXTest = c.allowed;
        for (const char* title : {"Password", "Plain"}) {
            picker->select(clip(title).id);
            settle();
            open()->hide();
            open()->show();
            EXPECT_EQ(buttons().front(), std::string(title) == "Password" ? c.secretLabel : c.plainLabel);
        }
    }
}

TEST_F(PickerViewTest, PeekShowsTheTextWithItsFactsAndARefusalChangesNothing) {
    const std::string token = jwt(R"({"alg":"HS256","typ":"JWT"})", R"({"sub":"me","exp":1900000000})");
    fill({secret("JSON Web Token", token, "eyJ••••sig"), secret("Password", "hunter2")});
    picker->open();

    picker->select(clip("Password").id);
    settle();
    const QWidget* rest = open()->findChild<QWidget*>("rest");
    ASSERT_TRUE(rest);
    EXPECT_EQ(static_cast<const RestLine*>(rest)->text(), "••••");
    const auto press = [&](const QString& label) {
        for (QAbstractButton* button : open()->findChildren<QAbstractButton*>())
            if (button->text() == label) return button->click();
        ADD_FAILURE() << "no button " << label.toStdString();
    };
    press("Peek");
    auth.answer(OwnerAuthAnswer::Outcome::refused);
    settle();
    EXPECT_FALSE(open()->peeked());
    EXPECT_TRUE(open()->findChild<QWidget*>("rest"));
    EXPECT_EQ(buttons(), (std::vector<QString>{"Password, then paste", "Once", "Peek", "Pin"}));

    picker->select(clip("JSON Web Token").id);
    settle();
    press("Peek");
    auth.answer(OwnerAuthAnswer::Outcome::passed);
    settle();
    EXPECT_TRUE(open()->peeked());
    EXPECT_FALSE(open()->findChild<QWidget*>("rest"));
    EXPECT_TRUE(open()->findChild<QWidget*>("facts"));
    const QString peeked = shown("peekedText");
    EXPECT_LE(peeked.count('\n'), 3);
    EXPECT_TRUE(peeked.startsWith("eyJ"));
    EXPECT_EQ(buttons(), (std::vector<QString>{"Password, then paste", "Once", "Pin"}));
    pictures("peeked");
}

TEST_F(PickerViewTest, PreviewsAreCut) {
    std::string long5000;
    for (int i = 0; long5000.size() < 5000; ++i) long5000 += "word" + std::to_string(i) + (i % 40 == 39 ? "\n" : " ");
    long5000.resize(5000);
    fill({text(long5000), image("not a picture"), image(png({300, 600}))});
    picker->open();

    const std::vector<Clip> clips = app->log().clips();
    picker->select(clips[0].id);
    settle();
    const QString start = shown();
    EXPECT_LE(start.count('\n'), OpenRow::previewLines - 1);
    EXPECT_LE(start.size(), static_cast<qsizetype>(OpenRow::previewCharacters));
    EXPECT_TRUE(start.startsWith("word0 word1"));

    picker->select(clips[1].id); // the unreadable picture
    settle();
    EXPECT_EQ(shown(), "");
    const QWidget* contents = open()->findChild<QWidget*>("contents");
    EXPECT_EQ(contents->height(), contents->fontMetrics().lineSpacing());

    picker->select(clips[2].id);
    settle();
    EXPECT_EQ(open()->findChild<QWidget*>("contents")->height(), OpenRow::imageHeight);
}

// A colour the picker draws nothing else in.
constexpr QRgb green = 0xFF20C040;

// A PNG of `size` in green.
std::string greenPng(QSize size) { return pngBytes(size, QColor::fromRgb(green)); }

// The pixels of `image` in row or column `line` that are green.
int painted(const QImage& image, int line, Qt::Orientation along) {
    int count = 0;
    const int length = along == Qt::Horizontal ? image.width() : image.height();
    for (int i = 0; i < length; ++i)
        count += (along == Qt::Horizontal ? image.pixel(i, line) : image.pixel(line, i)) == green;
    return count;
}

TEST_F(PickerViewTest, APictureIsLaidOutAtOnceAndDrawnWhenItsDecodeArrives) {
    fill({image(greenPng({300, 600}))});
    picker->open();
    settle();
    const QWidget* frame = this->frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->height(), OpenRow::imageHeight);
    QCoreApplication::processEvents(); // laid out and drawn on screen

    // Nothing decodes on the main thread: the first drawing at 2x finds no pixels.
    const QPoint centre = frame->mapTo(&view(), frame->rect().center()) * 2;
    EXPECT_EQ(painted(picture(), centre.y(), Qt::Horizontal), 0);
    decoded();
    // 300 × 600 fitted into the 150-high frame, at device pixel ratio 2.
    const QImage shown = picture();
    EXPECT_NEAR(painted(shown, centre.y(), Qt::Horizontal), 2 * 75, 2);
    EXPECT_NEAR(painted(shown, centre.x(), Qt::Vertical), 2 * 150, 2);
}

TEST_F(PickerViewTest, HostilePicturesLeaveThePreviewEmpty) {
    QByteArray truncated = QByteArray::fromStdString(greenPng({300, 600}));
    truncated.chop(40); // a sound header over pixels that end early
    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes; // whether its header lets it reach the decoder
    } cases[] = {
        {"garbage", "not a picture", false},
        {"huge", hugePng(), false},
        {"truncated", truncated, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->log().removeAll(false);
        fill({image(c.bytes.toStdString())});
        picker->open();
        settle();
        EXPECT_EQ(frame() != nullptr, c.decodes);
        if (c.decodes) decoded();
        EXPECT_EQ(shown(), "");
        const QImage shownPicture = picture();
        for (int y = 0; y < shownPicture.height(); y += 8)
            ASSERT_EQ(painted(shownPicture, y, Qt::Horizontal), 0) << "row " << y;
    }
}

TEST_F(PickerViewTest, APictureTheCacheHoldsIsDrawnAtOnceWhenTheRowOpensAgain) {
    fill({text("Note"), image(greenPng({300, 600}))});
    picker->open();
    picker->select(clip("Image").id);
    settle();
    decoded();
    picker->select(clip("Note").id);
    settle();

    picker->select(clip("Image").id); // a new row over the same cache
    settle();
    QCoreApplication::processEvents();
    const QWidget* frame = this->frame();
    ASSERT_NE(frame, nullptr);
    const QPoint centre = frame->mapTo(&view(), frame->rect().center()) * 2;
    EXPECT_NEAR(painted(picture(), centre.y(), Qt::Horizontal), 2 * 75, 2);
    EXPECT_FALSE(thumbnails.decoding());
}

TEST_F(PickerViewTest, OnceMarksTheClipBeforeChoosing) {
    fill({secret("Password", "hunter2")});
    picker->open();
    settle();
    std::vector<bool> onceWhenChosen;
    QObject::connect(&view(), &PickerView::chosen,
                     [&](const Clip& chosen) { onceWhenChosen.push_back(app->log().find(chosen.id)->once); });
    for (QAbstractButton* button : open()->findChildren<QAbstractButton*>())
        if (button->text() == "Once") button->click();
    EXPECT_EQ(onceWhenChosen, std::vector<bool>{true});
    settle();
    EXPECT_TRUE(app->log().clips().front().once);
}

TEST_F(PickerViewTest, AClickSelectsADoubleClickChooses) {
    notes(4);
    picker->open();
    settle();
    std::vector<std::string> chosen;
    QObject::connect(&view(), &PickerView::chosen, [&](const Clip& clip) { chosen.push_back(clip.title()); });
    const QPoint third = list().rowRect(2).center();
    QMouseEvent press(QEvent::MouseButtonPress, third, list().viewport()->mapToGlobal(third), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list().viewport(), &press);
    EXPECT_EQ(selectedTitle(), "Note 3");
    QMouseEvent twice(QEvent::MouseButtonDblClick, third, list().viewport()->mapToGlobal(third), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list().viewport(), &twice);
    EXPECT_EQ(chosen, std::vector<std::string>{"Note 3"});
}

TEST_F(PickerViewTest, TheSelectionIsKeptInView) {
    notes(40);
    picker->open();
    settle();
    for (int i = 0; i < 20; ++i) picker->moveDown();
    settle();
    const QRect row = list().rowRect(20);
    EXPECT_GE(row.top(), 0);
    EXPECT_LE(row.bottom(), list().viewport()->height());
    EXPECT_GT(list().verticalScrollBar()->value(), 0);
    type("note 1");
    settle();
    EXPECT_EQ(list().verticalScrollBar()->value(), 0);
}

// One walk through the picker's states over a mixed history, each drawn in both
// palettes (the pictures to look at by eye come from here).
TEST_F(PickerViewTest, AWalkThroughTheStatesOfAMixedHistory) {
    const auto link = [](std::string address) {
        Clip clip = text(std::move(address), "Firefox");
        clip.kind = ClipKind::link;
        return clip;
    };
    const std::string githubToken = "ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA";
    const std::string address = "https://github.com/orlimont/mulvo/pull/128";
    const std::string token = jwt(R"({"alg":"HS256","typ":"JWT"})", R"({"sub":"me","exp":1900000000})");
    Clip pinned = text("ssh deploy@build.example.org 'systemctl restart mulvo'", "Terminal");
    pinned.pinned = true;
    fill({secret("GitHub token", githubToken, "ghp_aB3d••••••••••••••••Y3zA"),
          text("Meeting notes: the release moves to Thursday; Anna takes the changelog and the screenshots, "
               "Ben the installer. Bring the numbers from the benchmark run.",
               "Notes"),
          link(address), image(png({640, 360})), pinned, secret("JSON Web Token", token, "eyJhbG••••••••sig"),
          text(std::string("A title far too long to fit on one line of the picker, it keeps going and going "
                           "until the row must cut it short")),
          text("/home/anna/Documents/plan.pdf\n/home/anna/Documents/budget.ods")});
    const auto opened = [&] { return open() ? open()->clip().title() : "(none)"; };
    picker->open();
    EXPECT_EQ(view().countText(), "8 copies");
    EXPECT_EQ(titles().size(), 8u);
    pictures("results");

    picker->select(clip("Image").id);
    decoded();
    EXPECT_EQ(opened(), "Image");
    EXPECT_NE(frame(), nullptr);
    pictures("image");

    picker->select(clip("GitHub token").id);
    EXPECT_EQ(opened(), "GitHub token");
    pictures("secret");
    EXPECT_FALSE(allTexts().contains(QString::fromStdString(githubToken)));
    EXPECT_FALSE(allTexts().contains(QString::fromStdString(token)));

    picker->select(clip(address).id);
    EXPECT_EQ(opened(), address);
    pictures("link");

    type("release");
    EXPECT_EQ(view().countText(), "1 copy");
    EXPECT_TRUE(opened().starts_with("Meeting notes")) << opened();
    pictures("one");

    type("nothing like this");
    EXPECT_EQ(view().countText(), "0 copies");
    EXPECT_EQ(list().emptyText(), "No copy matches “nothing like this”.");
    EXPECT_EQ(open(), nullptr);
    pictures("nomatch");

    app->log().removeAll(false);
    app->watcher().changed();
    picker->open();
    EXPECT_EQ(view().countText(), "0 copies");
    EXPECT_EQ(list().emptyText(), "What you copy lands here.");
    pictures("empty");
}

} // namespace
} // namespace mulvo::test
