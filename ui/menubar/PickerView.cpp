/*
 * Builds the picker card: a header with the mark, the search field and the result count, a
 * divider, and the PickerList filling the rest, painted as a rounded card. Field edits set the
 * model's query, and the model's signals keep the field text, the count and the focus in step. The
 * list's choice signals are relayed unchanged. PickerRoot places the card in a widget that follows
 * the app's UI state and colour scheme.
 */
#include "ui/menubar/PickerView.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "app/AppModel.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Words.h"
#include "ui/menubar/PickerList.h"
#include "ui/menubar/PickerModel.h"

namespace mulvo {

PickerView::PickerView(AppModel& app, PickerModel& model, Paster& paster, kit::Thumbnails& thumbnails, QWidget* parent)
    : QWidget(parent),
      model_(model),
      field_(new QLineEdit),
      count_(new kit::InkLabel({}, kit::Font::ui(12), &Theme::ink3)),
      list_(new PickerList(app, model, paster, thumbnails)) {
    // The panel sets the height: a short screen takes it from the list.
    setFixedWidth(cardSize.width());
    setMinimumHeight(minimumHeight);
    setMaximumHeight(cardSize.height());
    resize(cardSize);
    field_->setObjectName("search");
    field_->setFrame(false);
    field_->setFont(kit::Font::serif(19));
    field_->setPlaceholderText(prompt);
    field_->setAccessibleName(prompt);
    count_->setObjectName("count");
    count_->setWordWrap(false);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 0, 18, 0);
    header->setSpacing(12);
    header->addWidget(new kit::MulvoMark(26), 0, Qt::AlignVCenter);
    header->addWidget(field_, 1, Qt::AlignVCenter);
    header->addWidget(count_, 0, Qt::AlignVCenter);
    auto* headerBox = new QWidget;
    headerBox->setFixedHeight(headerHeight);
    headerBox->setLayout(header);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headerBox);
    column->addWidget(new kit::Divider2);
    column->addWidget(list_, 1);

    // textEdited fires only for user edits, not for setText, so the model-driven update below does
    // not loop back into setQuery.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text.toStdString()); });
    connect(&model_, &PickerModel::queryChanged, this, [this] {
        const QString query = QString::fromStdString(model_.query());
        // The text is set only when it differs, so a query the field already shows leaves the
        // cursor where it is.
        if (field_->text() != query) field_->setText(query);
    });
    connect(&model_, &PickerModel::listedChanged, this, [this] { count_->setText(countText()); });
    // Each opening puts the keyboard in the search field.
    connect(&model_, &PickerModel::openedChanged, this, [this] { field_->setFocus(Qt::OtherFocusReason); });
    connect(list_, &PickerList::chosen, this, &PickerView::chosen);
    connect(list_, &PickerList::chosenClean, this, &PickerView::chosenClean);
    count_->setText(countText());
    // Focusing the card hands the focus to the search field.
    setFocusProxy(field_);
    restyle();
}

QString PickerView::countText() const {
    // Reading listed() may rebuild a stale listing before it is counted.
    return QString::fromStdString(
        kit::Words::plural(static_cast<std::int64_t>(model_.listed().size()), "copy", "copies"));
}

void PickerView::changeEvent(QEvent* event) {
    // The field's colours come from the theme, so they are set again when the palette changes.
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void PickerView::restyle() {
    // The field draws no box of its own: the card is its background.
    const Theme t = kit::theme(this);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, t.ink());
    palette.setColor(QPalette::PlaceholderText, t.ink3());
    field_->setPalette(palette);
}

void PickerView::paintEvent(QPaintEvent*) {
    const Theme t = kit::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::Shapes::rounded(QRectF(rect()), radius), t.bg());
    // The border is inset half a pixel with a radius half a pixel smaller, so the one-pixel line
    // falls on whole pixels and follows the fill's edge.
    painter.strokePath(kit::Shapes::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5),
                       QPen(t.line2(), 1));
}

PickerRoot::PickerRoot(AppModel& app, PickerModel& model, Paster& paster, kit::Thumbnails& thumbnails,
                       ColorScheme& scheme, QWidget* parent)
    : QWidget(parent),
      view_(new PickerView(app, model, paster, thumbnails, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    kit::KitRoot::follow(*this, app.ui(), scheme);
}

} // namespace mulvo
