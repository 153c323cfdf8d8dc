#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "KitHost.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/SettingRow.h"

namespace mulvo::test {
namespace {

class Solid final : public QWidget {
public:
    explicit Solid(QSize size) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(Card, WithoutPaddingItsBorderLiesOverTheContent) {
    KitHost host;
    auto* card = new kit::Card(0);
    auto* content = new Solid({200, 60});
    card->content()->addWidget(content);
    host.add(card);
    host.show();
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 60));
    const QImage image = painted(*card);
    EXPECT_EQ(image.pixel(0, 30), Theme::day.line().rgba());
    EXPECT_EQ(image.pixel(100, 59), Theme::day.line().rgba());
    EXPECT_EQ(image.pixel(1, 30), QColor(Qt::red).rgba());
}

TEST(Card, FillsItsColumnWithItsContentAtTheLeadingEdge) {
    KitHost host;
    auto* column = host.add(new QWidget);
    column->setFixedWidth(300);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new kit::Card;
    auto* line = new kit::InkLabel(QStringLiteral("Short"), QFont(), &Theme::ink);
    card->content()->addWidget(line);
    layout->addWidget(card);
    layout->addStretch();
    host.show();
    column->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(card->width(), 300);
    EXPECT_EQ(line->x(), kit::Card::defaultPadding);
    EXPECT_EQ(card->height(), line->height() + 2 * kit::Card::defaultPadding);
    EXPECT_EQ(painted(*card).pixel(150, 8), Theme::day.card().rgba());
}

struct RowHost {
    KitHost host;
    kit::SettingRow* row;

    RowHost(const QString& title, const std::optional<QString>& note, int width) {
        row = new kit::SettingRow(title, note, new kit::PillSwitch);
        host.add(row);
        row->resize(width, row->heightForWidth(width));
        host.show();
    }
    int controlMiddle() const { return row->control()->geometry().center().y(); }
};

TEST(SettingRow, ALongNoteWrapsAndTheRowGrowsAroundACentredControl) {
    RowHost plain(QStringLiteral("Wipe after one paste"), std::nullopt, 360);
    RowHost noted(QStringLiteral("Keep history for"),
                  QStringLiteral("Older copies are removed when this time has passed. Pinned copies are always "
                                 "kept. The history never leaves this computer."),
                  360);
    EXPECT_EQ(plain.row->height(), plain.row->title()->height() + 20);
    kit::InkLabel* note = noted.row->note();
    ASSERT_NE(note, nullptr);
    EXPECT_GE(note->height(), 3 * QFontMetrics(note->font()).lineSpacing());
    EXPECT_EQ(note->height(), note->heightForWidth(note->width())); // nothing cut
    EXPECT_GT(noted.row->height(), plain.row->height() + 2 * QFontMetrics(note->font()).lineSpacing());
    EXPECT_NEAR(noted.controlMiddle(), noted.row->height() / 2.0, 1);
    EXPECT_NEAR(plain.controlMiddle(), plain.row->height() / 2.0, 1);
}

TEST(SettingRow, ALongTitleKeepsItsDistanceFromTheControl) {
    RowHost row(QStringLiteral("Ask for your password before a peek or a paste of a hushed key"), std::nullopt, 240);
    const int gap = row.row->control()->x() - row.row->title()->geometry().right() - 1;
    EXPECT_GE(gap, 12);
    EXPECT_EQ(row.row->control()->geometry().right(), 239);
    EXPECT_GT(row.row->title()->height(), QFontMetrics(row.row->title()->font()).lineSpacing()); // wrapped
}

TEST(GroupLabel, CapitalisesFullyInTheCaptionColour) {
    KitHost host(Theme::night);
    auto* label = host.add(new kit::GroupLabel(QStringLiteral("Straße und Mehr")));
    EXPECT_EQ(label->text(), QStringLiteral("STRASSE UND MEHR"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::night.ink3());
    EXPECT_NEAR(label->font().letterSpacing(), 0.9, 0.02);
}

TEST(Divider2, IsOnePixelOfLineAcrossItsColumn) {
    KitHost host;
    auto* column = host.add(new QWidget);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* divider = new kit::Divider2;
    layout->addWidget(new Solid({10, 10}));
    layout->addWidget(divider);
    layout->addWidget(new Solid({10, 10}));
    column->resize(250, 21);
    host.show();
    EXPECT_EQ(divider->geometry(), QRect(0, 10, 250, 1));
    EXPECT_EQ(painted(*divider).pixel(249, 0), Theme::day.line().rgba());
}

} // namespace
} // namespace mulvo::test
