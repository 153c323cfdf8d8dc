/*
 * Builds the paste guard's prompt: a header with the mark, the title and the consequence above a
 * row of three pill buttons, each wired to one of the Answers callbacks. refresh() rereads the
 * model's title and consequence on every changed() signal. The keyboard is grabbed to this view,
 * so keyPressEvent does the Tab cycling and the pressing itself over buttons_. GuardRoot puts the
 * view in a margin-free layout and hands itself to KitRoot with the UI state and scheme.
 */
#include "ui/menubar/GuardView.h"

#include <algorithm>
#include <iterator>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Shapes.h"
#include "ui/menubar/GuardModel.h"

namespace mulvo {
namespace {

using kit::PillButtonStyle;
using Kind = PillButtonStyle::Kind;

} // namespace

GuardView::GuardView(GuardModel& model, Answers answers, QWidget* parent)
    : QWidget(parent),
      model_(model),
      title_(new kit::InkLabel({}, kit::Font::serif(18, QFont::DemiBold), &Theme::ink)),
      consequence_(new kit::InkLabel({}, kit::Font::ui(12.5), &Theme::ink2)),
      buttons_{} {
    setFixedSize(size);
    title_->setObjectName("title");
    consequence_->setObjectName("consequence");

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(consequence_);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new kit::MulvoMark(36), 0, Qt::AlignTop);
    header->addLayout(texts, 1);

    // An empty std::function makes its button do nothing when clicked.
    const auto button = [this](const char* label, Kind kind, std::function<void()> action) {
        auto* pill = new kit::PillButton(label, PillButtonStyle::pill(kind, true));
        connect(pill, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action) action();
        });
        return pill;
    };
    // The index order matters: keyPressEvent clicks index 1 ("Don't paste") on Escape, and Tab
    // walks 0, 1, 2, which is the row's left-to-right order.
    buttons_[0] = button("Always paste here", Kind::quiet, std::move(answers.trust));
    buttons_[1] = button("Don't paste", Kind::secondary, std::move(answers.cancel));
    buttons_[2] = button("Paste anyway", Kind::primary, std::move(answers.paste));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(buttons_[0]);
    row->addStretch(1);
    row->addWidget(buttons_[1]);
    row->addWidget(buttons_[2]);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    column->addLayout(header);
    column->addStretch(1);
    column->addLayout(row);

    connect(&model_, &GuardModel::changed, this, &GuardView::refresh);
    // Shows the model's current text at once, before any changed() arrives.
    refresh();
}

void GuardView::refresh() {
    title_->setText(QString::fromStdString(model_.title()));
    consequence_->setText(QString::fromStdString(model_.consequence()));
}

void GuardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = kit::theme(this);
    const QRectF card = QRectF(rect());
    // The card fills the whole widget; corners outside the rounded path stay unpainted.
    painter.fillPath(kit::Shapes::rounded(card, cornerRadius), t.bg());
    // Stroked inside the edge.
    painter.setPen(QPen(t.line2(), 1));
    // Insetting by half a pixel centres the 1-pixel pen inside the filled shape, and the radius
    // shrinks by the same half so the two curves stay concentric.
    painter.drawPath(kit::Shapes::rounded(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}

void GuardView::keyPressEvent(QKeyEvent* event) {
    // The keyboard is grabbed to this view: it hands the answers their keys.
    const auto focused = std::find(std::begin(buttons_), std::end(buttons_), focusWidget());
    const bool onAnswer = focused != std::end(buttons_);
    switch (event->key()) {
    case Qt::Key_Escape: buttons_[1]->click(); return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = event->key() == Qt::Key_Backtab;
        // Worked cases: Tab on index 2 gives (2+1)%3 = 0; Backtab on 0 gives (0+2)%3 = 2. With no
        // answer focused, Tab starts from -1 and lands on 0, Backtab starts from 0 and lands on 2,
        // the last button.
        const auto at = onAnswer ? focused - std::begin(buttons_) : (back ? 0 : -1);
        const auto next = (at + (back ? 2 : 1)) % 3;
        buttons_[next]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return;
    }
    case Qt::Key_Space:
        // Space with the focus elsewhere is swallowed and presses nothing.
        if (onAnswer) (*focused)->click();
        return;
    default:
        // Everything else, a Ctrl+V held again included, goes nowhere.
        event->accept();
    }
}

void GuardView::mousePressEvent(QMouseEvent* event) {
    // Presses that land on a button go to that button, so this handler and touched() see only
    // presses on the rest of the prompt.
    QWidget::mousePressEvent(event);
    Q_EMIT touched();
}

GuardRoot::GuardRoot(UIState& ui, ColorScheme& scheme, GuardModel& model, GuardView::Answers answers, QWidget* parent)
    : QWidget(parent),
      view_(new GuardView(model, std::move(answers), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    kit::KitRoot::follow(*this, ui, scheme);
}

} // namespace mulvo
