/*
 * Builds the credits sheet: a header with a close button, then a height-capped scrolling list of
 * credit groups, each a card of rows split by dividers. Every row is kept in rows_, and toggle()
 * keeps at most one file open by comparing each row's file with open_. Layout changes in the list
 * come back through the event filter to fit(), which caps the list's height and, while the sheet
 * is shown, regrows the sheet about its centre. The close button and Escape both end in finish(),
 * which calls done.
 */
#include "ui/settings/AcknowledgementsSheet.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/linux/Resources.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/settings/CreditRow.h"

namespace mulvo::settings {
namespace {

constexpr qreal sheetRadius = 22, cardRadius = 14;
constexpr int headerGap = 18, groupGap = 22, labelGap = 8, underList = 4;

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

} // namespace

AcknowledgementsSheet::AcknowledgementsSheet(std::function<void()> done, const std::filesystem::path& resources,
                                             QWidget* parent)
    : QWidget(parent),
      done_(std::move(done)),
      list_(new QScrollArea),
      content_(new QWidget),
      close_(new kit::IconButton("xmark", QStringLiteral("Close"))) {
    setFixedWidth(sheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    words->addWidget(new kit::InkLabel(QStringLiteral("Made with"), kit::Font::serif(28), &Theme::ink));
    words->addWidget(
        new kit::InkLabel(QStringLiteral("Mulvo stands on open-source work. Thank you to everyone who made it."),
                          kit::Font::ui(13.5), &Theme::ink2));
    header->addLayout(words, 1);
    header->addWidget(close_, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addSpacing(headerGap);

    auto* groups = new QVBoxLayout(content_);
    groups->setContentsMargins(0, 0, 0, underList);
    groups->setSpacing(groupGap);
    for (const Credit::Group& group : Credit::groups()) {
        auto* column = new QVBoxLayout;
        column->setSpacing(labelGap);
        column->addWidget(new kit::GroupLabel(fromStd(group.title)));
        auto* card = new kit::Card(0);
        card->setCornerRadius(cardRadius);
        for (const Credit& credit : group.credits) {
            // A divider goes before every row but the group's first, found by comparing addresses.
            if (&credit != &group.credits.front()) card->content()->addWidget(new kit::Divider2);
            // Each row's toggle is keyed by its credit's file, captured into the lambda.
            auto* row = new CreditRow(credit, resources, [this, file = credit.file] { toggle(file); });
            card->content()->addWidget(row);
            rows_.push_back(row);
        }
        column->addWidget(card);
        groups->addLayout(column);
    }
    content_->setAutoFillBackground(false);
    // A row opening or closing reaches the list as a new layout of its content.
    content_->installEventFilter(this);
    scrollPlainly(*list_, content_);
    layout->addWidget(list_);

    connect(close_, &QAbstractButton::clicked, this, &AcknowledgementsSheet::finish);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Sizes the list now; the sheet is not shown yet, so fit() stops after the list.
    fit();
}

std::filesystem::path AcknowledgementsSheet::defaultResources() { return Resources::sharedFolder(); }

void AcknowledgementsSheet::finish() {
    if (done_) done_();
}

void AcknowledgementsSheet::reset() {
    open_.reset();
    for (CreditRow* row : rows_) row->setOpen(false, false);
    list_->verticalScrollBar()->setValue(0);
    // At its closed height now, not at the next layout pass: whoever shows
    // it next places it by that height.
    fit();
}

void AcknowledgementsSheet::toggle(const std::string& file) {
    // Pressing the open file again closes it, and another file replaces it. Rows that share a file
    // open and close together.
    open_ = open_ == file ? std::nullopt : std::optional(file);
    for (CreditRow* row : rows_) row->setOpen(open_ == row->credit().file);
}

void AcknowledgementsSheet::fit() {
    content_->layout()->activate();
    // The list takes its content's height up to listHeight and scrolls beyond that, so a short
    // list leaves the sheet shorter.
    list_->setFixedHeight(std::min(content_->sizeHint().height(), listHeight));
    // While hidden, only the list is sized; the sheet's own geometry waits for the next show.
    if (!isVisible()) return;
    layout()->activate();
    QRect at = geometry();
    const QPoint centre = at.center();
    // The height comes from the width that setFixedWidth pinned, and restoring the centre grows or
    // shrinks the sheet evenly above and below.
    at.setHeight(heightForWidth(width()));
    at.moveCenter(centre);
    setGeometry(at);
}

bool AcknowledgementsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) fit();
    return QWidget::eventFilter(watched, event);
}

void AcknowledgementsSheet::showEvent(QShowEvent* event) {
    // Escape reaches the sheet from its button; the focus shows no ring.
    close_->setFocus(Qt::OtherFocusReason);
    // Fitted again now that it is visible, so the geometry step runs.
    fit();
    QWidget::showEvent(event);
}

void AcknowledgementsSheet::keyPressEvent(QKeyEvent* event) {
    // Escape calls done through finish(), as the close button does.
    if (event->key() == Qt::Key_Escape)
        finish();
    else
        QWidget::keyPressEvent(event);
}

void AcknowledgementsSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = kit::theme(this);
    painter.fillPath(kit::Shapes::rounded(QRectF(rect()), sheetRadius), t.bg());
    painter.setPen(QPen(t.line(), 1));
    // The half-pixel inset keeps the hairline on whole pixels inside the rounded edge.
    painter.drawPath(kit::Shapes::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), sheetRadius - 0.5));
}

} // namespace mulvo::settings
