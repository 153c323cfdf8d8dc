// The controls: pills in every kind, size and state, icon buttons, segmented
// controls, switches, key caps, a card of setting rows, the text field, and
// the signs of work under way. Real widgets, put in each state through the
// events a user would cause, with their animations moved to the end.
#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Sheet.h"
#include "ui/kit/BusyLabel.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PaperField.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/ProgressLine.h"
#include "ui/kit/Segmented.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Tween.h"

namespace mulvo::gallery {
namespace {

using namespace mulvo::kit;

constexpr int width = 980;
constexpr int margin = 28;

void pointAt(QWidget* widget) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(widget, &enter);
}

void pressOn(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The sheet as a window: one column of sections, each a heading over a grid.
class ControlsPage {
public:
    explicit ControlsPage(Theme theme) {
        root_.setFixedWidth(width);
        KitRoot::set(root_, theme);
        column_->setContentsMargins(margin, 16, margin, 28);
        column_->setSpacing(10);
        column_->addWidget(new InkLabel(QStringLiteral("Mulvo controls · %1").arg(theme.dark ? "night" : "day"),
                                        Font::serif(28, QFont::DemiBold), &Theme::ink));
        pills();
        iconButtons();
        segmentsAndSwitches();
        card();
        fields();
        busy();
        column_->addStretch();
    }

    // Focus is one widget's at a time: the sheet is drawn without it, then
    // each focused cell is drawn again over its place with the focus on it.
    int paint(QPainter& painter) {
        root_.adjustSize();
        root_.show();
        QApplication::setActiveWindow(&root_);
        QApplication::processEvents();
        for (QWidget* widget : pressed_) pressOn(widget);
        finishTweens(root_);
        root_.render(&painter);
        for (QWidget* widget : focused_) {
            widget->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            finishTweens(root_);
            const QRect place(widget->mapTo(&root_, QPoint(-6, -6)), widget->size() + QSize(12, 12));
            root_.render(&painter, place.topLeft(), QRegion(place));
        }
        return root_.height();
    }

private:
    QGridLayout* section(const QString& title) {
        auto* heading = new InkLabel(title, Font::serif(19), &Theme::ink);
        heading->setContentsMargins(0, 14, 0, 2);
        column_->addWidget(heading);
        column_->addWidget(new Divider2);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(12);
        grid->setAlignment(Qt::AlignLeft);
        column_->addLayout(grid);
        return grid;
    }

    static InkLabel* caption(const QString& text) { return new InkLabel(text, Font::ui(11), &Theme::ink3); }

    void pills() {
        QGridLayout* grid = section(QStringLiteral("Pills"));
        const QString states[] = {QStringLiteral("at rest"), QStringLiteral("under the pointer"),
                                  QStringLiteral("pressed"), QStringLiteral("disabled"), QStringLiteral("focused")};
        for (int s = 0; s < 5; ++s) grid->addWidget(caption(states[s]), 0, s + 1);
        const std::pair<PillButtonStyle::Kind, const char*> kinds[] = {
            {PillButtonStyle::Kind::primary, "primary"},
            {PillButtonStyle::Kind::secondary, "secondary"},
            {PillButtonStyle::Kind::quiet, "quiet"},
            {PillButtonStyle::Kind::danger, "danger"},
        };
        int row = 1;
        for (const bool small : {false, true})
            for (const auto& [kind, name] : kinds) {
                grid->addWidget(caption(QStringLiteral("%1%2").arg(name, small ? ", small" : "")), row, 0);
                for (int s = 0; s < 5; ++s) {
                    auto* pill = new PillButton(small ? QStringLiteral("Copy") : QStringLiteral("Hush it now"),
                                                PillButtonStyle::pill(kind, small));
                    grid->addWidget(pill, row, s + 1, Qt::AlignLeft | Qt::AlignVCenter);
                    if (s == 1) pointAt(pill);
                    if (s == 2) pressed_.push_back(pill);
                    if (s == 3) pill->setEnabled(false);
                    if (s == 4) focused_.push_back(pill);
                }
                ++row;
            }
    }

    void iconButtons() {
        QGridLayout* grid = section(QStringLiteral("Icon buttons"));
        int column = 0;
        for (const qreal size : {24.0, 28.0, 32.0})
            for (const bool over : {false, true}) {
                auto* button = new IconButton("xmark", QStringLiteral("Close"), size);
                if (over) pointAt(button);
                grid->addWidget(button, 0, column, Qt::AlignCenter);
                grid->addWidget(caption(QStringLiteral("%1%2").arg(size).arg(over ? " over" : "")), 1, column++);
            }
        for (const char* symbol : {"eye", "doc.on.doc", "pin", "trash"}) {
            auto* button = new IconButton(symbol, QString::fromLatin1(symbol));
            pointAt(button);
            grid->addWidget(button, 0, column, Qt::AlignCenter);
            grid->addWidget(caption(QString::fromLatin1(symbol)), 1, column++);
        }
    }

    void segmentsAndSwitches() {
        QGridLayout* grid = section(QStringLiteral("Segmented, switches, key caps"));
        const auto text = [](const QVariant& option) { return option.toString(); };
        grid->addWidget(new Segmented({QStringLiteral("System"), QStringLiteral("Day"), QStringLiteral("Night")},
                                      QStringLiteral("Day"), text),
                        0, 0, 1, 3, Qt::AlignLeft);
        auto* six = new Segmented({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month"),
                                   QStringLiteral("Quarter"), QStringLiteral("Year"), QStringLiteral("Forever")},
                                  QStringLiteral("Forever"), text);
        grid->addWidget(six, 0, 3, 1, 5, Qt::AlignLeft);
        grid->addWidget(new Segmented({}, {}, text), 0, 8, Qt::AlignLeft);
        focused_.push_back(six->findChildren<QAbstractButton*>().at(1));

        int column = 0;
        for (const bool on : {false, true})
            for (const bool focus : {false, true}) {
                auto* pillSwitch = new PillSwitch(on);
                grid->addWidget(pillSwitch, 1, column, Qt::AlignLeft);
                grid->addWidget(caption(QStringLiteral("%1%2").arg(on ? "on" : "off", focus ? ", focused" : "")), 2,
                                column++);
                if (focus) focused_.push_back(pillSwitch);
            }
        for (const bool filled : {true, false}) {
            auto* keys = new QHBoxLayout;
            keys->setSpacing(4);
            for (const char* key : {"Ctrl", "Shift", "V"})
                keys->addWidget(new KeyCap(QString::fromLatin1(key), filled));
            grid->addLayout(keys, 1, column, Qt::AlignLeft);
            grid->addWidget(caption(filled ? QStringLiteral("filled") : QStringLiteral("plain")), 2, column);
            column += 2;
        }
    }

    void card() {
        QGridLayout* grid = section(QStringLiteral("Card of setting rows"));
        auto* group = new QVBoxLayout;
        group->setSpacing(8);
        group->addWidget(new GroupLabel(QStringLiteral("Clipboard · straße")));
        auto* card = new Card(Card::defaultPadding);
        card->content()->addWidget(
            new SettingRow(QStringLiteral("Wipe right after the first paste"), std::nullopt, new PillSwitch(true)));
        card->content()->addWidget(new Divider2);
        card->content()->addWidget(new SettingRow(
            QStringLiteral("Keep history for"),
            QStringLiteral("Older copies are removed from the sealed history when this time has passed. Pinned "
                           "copies are always kept. The history never leaves this computer, and nothing is "
                           "sent anywhere."),
            new Segmented({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")},
                          QStringLiteral("Week"), [](const QVariant& option) { return option.toString(); })));
        card->content()->addWidget(new Divider2);
        auto* keys = new QWidget;
        auto* keyRow = new QHBoxLayout(keys);
        keyRow->setContentsMargins(0, 0, 0, 0);
        keyRow->setSpacing(4);
        for (const char* key : {"Ctrl", "Shift", "V"}) keyRow->addWidget(new KeyCap(QString::fromLatin1(key)));
        card->content()->addWidget(
            new SettingRow(QStringLiteral("Picker shortcut"), QStringLiteral("Opens the picker from any app."), keys));
        group->addWidget(card);
        auto* holder = new QWidget;
        holder->setFixedWidth(560);
        holder->setLayout(group);
        grid->addWidget(holder, 0, 0);
    }

    void fields() {
        QGridLayout* grid = section(QStringLiteral("Text field"));
        const QString states[] = {QStringLiteral("empty"), QStringLiteral("focused"), QStringLiteral("filled")};
        for (int s = 0; s < 3; ++s) grid->addWidget(caption(states[s]), 0, s);
        int row = 1;
        for (const bool symbol : {false, true}) {
            for (int s = 0; s < 3; ++s) {
                auto* field = new PaperField(QStringLiteral("Search copies"),
                                             symbol ? std::optional<std::string>("magnifyingglass") : std::nullopt);
                field->setFixedWidth(280);
                if (s == 1) focused_.push_back(field->lineEdit());
                if (s == 2) field->setText(QStringLiteral("ghp_ token Ag"));
                grid->addWidget(field, row, s);
            }
            ++row;
        }
    }

    void busy() {
        QGridLayout* grid = section(QStringLiteral("Spinners, progress, busy label"));
        int column = 0;
        for (const qreal size : {8.0, 11.0, 12.0, 14.0, 20.0}) {
            grid->addWidget(new Spinner(size), 0, column, Qt::AlignCenter);
            grid->addWidget(caption(QString::number(size)), 1, column++, Qt::AlignCenter);
        }
        column = 0;
        for (const double value : {0.0, 0.33, 1.0}) {
            auto* line = new ProgressLine(value);
            line->setFixedWidth(200);
            grid->addWidget(line, 2, column, 1, 2);
            grid->addWidget(caption(QString::number(value)), 3, column, 1, 2);
            column += 2;
        }
        grid->addWidget(new BusyLabel(QStringLiteral("Scan history"), QStringLiteral("Scanning")), 4, 0, 1, 3);
        grid->addWidget(new BusyLabel(QStringLiteral("Scan history"), QStringLiteral("Scanning"), true), 4, 3, 1, 3);
        auto* pill = new PillButton(new BusyLabel(QStringLiteral("Scan history"), QStringLiteral("Scanning"), true),
                                    PillButtonStyle::primary);
        grid->addWidget(pill, 5, 0, 1, 3, Qt::AlignLeft);
        auto* small = new PillButton(new BusyLabel(QStringLiteral("Scan"), QStringLiteral("Scanning"), true),
                                     PillButtonStyle::pill(PillButtonStyle::Kind::secondary, true));
        grid->addWidget(small, 5, 3, 1, 3, Qt::AlignLeft);
    }

    QWidget root_;
    QVBoxLayout* column_ = new QVBoxLayout(&root_);
    std::vector<QWidget*> focused_, pressed_;
};

int paintControls(QPainter& painter, Theme theme) { return ControlsPage(theme).paint(painter); }

} // namespace

Sheet controlsSheet() { return {QStringLiteral("controls"), width, &paintControls}; }

} // namespace mulvo::gallery
