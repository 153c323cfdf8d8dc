/*
 * Takes each message from UIState::saidAway to the desktop notifier, or to a small floating note
 * when the corner card is up or the notifier did not show it. The note's panel and view are made
 * on the first showNote and kept after that. Each showNote sizes, places and fades in the note,
 * then re-arms the one hide timer, so a newer message takes over the note and its timer. The note
 * sits under the corner card while the card shows, and otherwise in the card's corner of the
 * screen under the pointer.
 */
#include "ui/menubar/AwayNotes.h"

#include <QBoxLayout>
#include <QCursor>
#include <QPainter>
#include <QPointer>

#include "app/UIState.h"
#include "platform/Notifier.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/Shapes.h"
#include "ui/menubar/FloatingPanel.h"
#include "ui/menubar/HiddenCard.h"

namespace mulvo {

NoteView::NoteView(QWidget* parent) : QWidget(parent), text_(new kit::InkLabel({}, kit::Font::ui(12.5), &Theme::ink)) {
    text_->setObjectName("text");
    text_->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 13, 15, 13);
    row->setSpacing(11);
    row->addWidget(new kit::MulvoMark(26), 0, Qt::AlignVCenter);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    setFixedWidth(cardWidth);
}

QString NoteView::text() const { return text_->text(); }

void NoteView::setText(const QString& text) {
    text_->setText(text);
    // The layout is recomputed with the new text before the height is asked for, so the fixed
    // height fits the wrapped lines at cardWidth.
    layout()->invalidate();
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(cardWidth));
}

void NoteView::paintEvent(QPaintEvent*) { FloatingPanel::paintCardFace(*this); }

AwayNotes::AwayNotes(UIState& ui, Notifier& notifier, ColorScheme& scheme, Scheduler& scheduler, const HiddenCard* card,
                     QObject* parent)
    : QObject(parent),
      ui_(ui),
      notifier_(notifier),
      scheme_(scheme),
      scheduler_(scheduler),
      card_(card) {
    // say runs once for each saidAway.
    connect(&ui_, &UIState::saidAway, this, &AwayNotes::say);
}

// The pending hide is cancelled, so it does not run after the notes are gone.
AwayNotes::~AwayNotes() { hide_.cancel(); }

void AwayNotes::say(const std::string& text, Seconds time) {
    // The desktop's notifications sit in the same corner as the card and
    // would cover it, or it them: while the card is up, the note under it
    // says the message.
    const FloatingPanel* card = card_ ? card_->window() : nullptr;
    if (card && card->showing()) {
        showNote(QString::fromStdString(text), time);
        return;
    }
    // The guarded pointer makes a late callback do nothing once the notes are destroyed. The note
    // is used only when the notifier reports that it did not show the message.
    QPointer<AwayNotes> self(this);
    notifier_.notify(text, time, [self, text = QString::fromStdString(text), time](bool shown) {
        if (self && !shown) self->showNote(text, time);
    });
}

void AwayNotes::make() {
    // A height of 1 is only a start: showNote sets the panel's real size before each showing.
    panel_ = std::make_unique<FloatingPanel>(title, FloatingPanel::Role::notification, QSize(NoteView::cardWidth, 1));
    panel_->setLevel(FloatingPanel::Level::status);
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new NoteView;
    layout->addWidget(view_);
    kit::KitRoot::follow(*root, ui_, scheme_);
    panel_->setContent(root);
}

void AwayNotes::showNote(const QString& text, Seconds time) {
    if (!panel_) make();
    view_->setText(text);
    // The panel takes the size that setText gave the view.
    panel_->setFixedSize(view_->size());
    // The panel is placed after it is sized, because its position depends on its width.
    place();
    panel_->fadeIn(fade);
    // The previous timer is cancelled, so an earlier message cannot hide this one early.
    hide_.cancel();
    hide_ = scheduler_.after(time, [self = QPointer<AwayNotes>(this)] {
        // A note that is already hidden is not faded again.
        if (self && self->panel_->isVisible()) self->panel_->fadeOut(fade);
    });
}

void AwayNotes::place() {
    const FloatingPanel* card = card_ ? card_->window() : nullptr;
    QRect wanted;
    if (card && card->showing()) {
        // Under the card, its right edge on the card's.
        wanted = QRect(QPoint(card->geometry().right() + 1 - panel_->width(), card->geometry().bottom() + 1 + gap),
                       panel_->size());
    } else {
        const auto area = kit::ScreenFit::availableAt(QCursor::pos());
        // With no screen under the pointer, the panel keeps its last position.
        if (!area) return;
        wanted = QRect(HiddenCard::corner(*area), panel_->size());
    }
    // The spot is fitted to the screen that holds its centre; with no such screen, it is used as
    // it is.
    const auto area = kit::ScreenFit::availableAt(wanted.center());
    panel_->move(area ? kit::ScreenFit::fit(wanted, *area, kit::ScreenFit::panelMargins, panel_->size()).topLeft()
                      : wanted.topLeft());
}

} // namespace mulvo
