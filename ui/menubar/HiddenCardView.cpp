/*
 * Drives the corner card's view. refresh() rebuilds the title, the source line, the button set and
 * the height from the watcher's current notice whenever the notice, the watcher's revision or the
 * clean-copy setting changes. tick() redraws only the countdown text and its line. It runs on a
 * timer that lives only while the card is shown, and also when the clear-after setting changes.
 * Without a notice the card drops its buttons and shrinks to the height its layout needs, then
 * emits sizeChanged so the owner can resize the window. HiddenCardRoot wraps the view and hands
 * the palette to KitRoot.
 */
#include "ui/menubar/HiddenCardView.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include "app/UIState.h"
#include "store/ClipLog.h"
#include "ui/kit/Font.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/ProgressLine.h"
#include "ui/kit/Shapes.h"
#include "ui/menubar/CardTexts.h"
#include "ui/menubar/CutLabel.h"
#include "ui/menubar/FloatingPanel.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

using kit::PillButtonStyle;
using Kind = PillButtonStyle::Kind;

// title_ and source_ are declared as QWidget, but the constructor always makes them CutLabels, and
// this cast relies on that.
CutLabel* cut(QWidget* label) { return static_cast<CutLabel*>(label); }

} // namespace

HiddenCardView::HiddenCardView(Services services, QWidget* parent)
    : QWidget(parent),
      log_(services.log),
      watcher_(services.watcher),
      preferences_(services.preferences),
      clock_(services.clock),
      scheduler_(services.scheduler),
      title_(new CutLabel(kit::Font::serif(17, QFont::DemiBold), &Theme::ink)),
      source_(new CutLabel(kit::Font::ui(12), &Theme::ink3)),
      countdown_(new kit::InkLabel({}, kit::Font::ui(12.5), &Theme::ink2)),
      line_(new kit::ProgressLine),
      buttons_(new QHBoxLayout) {
    // Fixes the width for good; setHeight() later changes only the height.
    setFixedSize(cardSize);
    title_->setObjectName("title");
    source_->setObjectName("source");
    countdown_->setObjectName("countdown");
    line_->setObjectName("line");

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(title_);
    names->addWidget(source_);
    auto* close = new kit::IconButton("xmark", "Close", 24);
    connect(close, &QAbstractButton::clicked, this, &HiddenCardView::closeRequested);
    auto* header = new QHBoxLayout;
    header->setSpacing(11);
    header->addWidget(new kit::MulvoMark(34), 0, Qt::AlignVCenter);
    header->addLayout(names, 1);
    header->addWidget(close, 0, Qt::AlignVCenter);

    auto* countdown = new QVBoxLayout;
    countdown->setSpacing(8);
    countdown->addWidget(countdown_);
    countdown->addWidget(line_);

    buttons_->setSpacing(8);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    column->addLayout(header);
    column->addLayout(countdown);
    column->addLayout(buttons_);
    column->addStretch(1);

    // A changed notice, revision or clean-copy setting can change the texts and the buttons, so
    // these take the full refresh.
    connect(&watcher_, &Watcher::hiddenChanged, this, &HiddenCardView::refresh);
    connect(&watcher_, &Watcher::revisionChanged, this, &HiddenCardView::refresh);
    connect(&preferences_, &Preferences::offerCleanCopyChanged, this, &HiddenCardView::refresh);
    // The clear-after setting only moves the countdown, so tick() is enough.
    connect(&preferences_, &Preferences::clearAfterChanged, this, &HiddenCardView::tick);
    // buttonsShown_ is still empty here, so this first refresh always builds a button row, even an
    // empty one.
    refresh();
}

HiddenCardView::~HiddenCardView() { ticks_.cancel(); }

void HiddenCardView::refresh() {
    const std::optional<HiddenNotice>& notice = watcher_.hidden();
    // lastKind_ keeps the kind once the notice is gone, so the wiped card can still name it;
    // before any notice it stays "Secret".
    if (notice) lastKind_ = QString::fromStdString(notice->kind);
    const CardTexts texts = CardTexts::at(notice, clock_.now(), preferences_.clearAfter(), lastKind_);
    cut(title_)->setText(texts.title);
    cut(source_)->setText(texts.source.value_or(QString()));
    source_->setVisible(texts.source.has_value());

    const Clip* clip = notice ? log_.find(notice->clipID) : nullptr;
    // The clean copy is offered only while the clip is still in the log, holds mixed text and the
    // setting allows it.
    const bool offerClean = clip && clip->mixed && preferences_.offerCleanCopy();
    setButtons(!notice ? Buttons::none : offerClean ? Buttons::three : Buttons::two);
    tick();
    // Wiped: the card ends under its one line of text. Every nested layout is
    // measured afresh, without what was hidden just now.
    layout()->invalidate();
    // Activating right after invalidating makes the height below reflect the buttons just removed
    // and the source line just hidden.
    layout()->activate();
    // With a notice the card keeps its full 168-pixel height; without one it takes whatever height
    // the layout needs at width 350.
    setHeight(notice ? cardSize.height() : layout()->totalHeightForWidth(cardSize.width()));
}

void HiddenCardView::setHeight(int height) {
    // The height is skipped only when it already matches and is already fixed, so sizeChanged is
    // emitted only on a real change.
    if (height == this->height() && minimumHeight() == height) return;
    setFixedHeight(height);
    Q_EMIT sizeChanged(size());
}

void HiddenCardView::tick() {
    const CardTexts texts = CardTexts::at(watcher_.hidden(), clock_.now(), preferences_.clearAfter(), lastKind_);
    // Skipping an identical text avoids relaying out the label on every tick.
    if (countdown_->text() != texts.countdown) countdown_->setText(texts.countdown);
    line_->setVisible(texts.remaining.has_value());
    if (texts.remaining) line_->setValue(*texts.remaining);
}

void HiddenCardView::setButtons(Buttons buttons) {
    // The same set keeps the existing buttons, so a refresh on every revision does not rebuild
    // them under the pointer.
    if (buttonsShown_ == buttons) return;
    buttonsShown_ = buttons;
    // takeAt(0) until null empties the row, including the previous call's stretch; deleting each
    // widget also removes it from the layout.
    while (QLayoutItem* item = buttons_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto add = [this](const char* label, Kind kind, auto&& action) {
        auto* button = new kit::PillButton(label, PillButtonStyle::pill(kind, true));
        connect(button, &QAbstractButton::clicked, this, std::forward<decltype(action)>(action));
        buttons_->addWidget(button);
        // A widget added to a card on screen stays hidden until shown.
        button->show();
    };
    const auto wipeAndClose = [this] {
        watcher_.clearNow();
        Q_EMIT closeRequested();
    };
    if (buttons == Buttons::three) {
        add("Copy without keys", Kind::primary, [this] {
            const std::optional<HiddenNotice>& notice = watcher_.hidden();
            if (const Clip* clip = notice ? log_.find(notice->clipID) : nullptr) {
                // copyClean() gets its own copy of the clip rather than a reference into the log.
                // Its result is ignored, and the card closes either way.
                const Clip copy = *clip;
                (void)watcher_.copyClean(copy);
            }
            Q_EMIT closeRequested();
        });
        // Unlike the other two buttons, this one leaves the card open.
        add("Stay 5 min", Kind::secondary, [this] { watcher_.keepLonger(); });
        // "Wipe now" is quiet next to the clean copy but primary when it stands with "Stay 5 min"
        // alone.
        add("Wipe now", Kind::quiet, wipeAndClose);
    } else if (buttons == Buttons::two) {
        add("Stay 5 min", Kind::secondary, [this] { watcher_.keepLonger(); });
        add("Wipe now", Kind::primary, wipeAndClose);
    }
    // The trailing stretch keeps the buttons packed to the left.
    buttons_->addStretch(1);
}

void HiddenCardView::paintEvent(QPaintEvent*) { FloatingPanel::paintCardFace(*this); }

void HiddenCardView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    Q_EMIT hoverChanged(true);
}

void HiddenCardView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    Q_EMIT hoverChanged(false);
}

void HiddenCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing refreshes at once, so the countdown is current before the first tick.
    refresh();
    // Cancelling first leaves exactly one tick timer when the card is shown again. The QPointer
    // keeps a late tick from reaching a destroyed view.
    ticks_.cancel();
    ticks_ = scheduler_.every(tickInterval, [self = QPointer<HiddenCardView>(this)] {
        if (self) self->tick();
    });
}

void HiddenCardView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Ticks stop while the card is hidden; the destructor cancels them as well.
    ticks_.cancel();
}

HiddenCardRoot::HiddenCardRoot(HiddenCardView::Services services, ColorScheme& scheme, QWidget* parent)
    : QWidget(parent),
      view_(new HiddenCardView(services, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    kit::KitRoot::follow(*this, services.ui, scheme);
}

} // namespace mulvo
