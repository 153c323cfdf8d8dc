/*
 * Builds the onboarding screen as two columns: on the left, a fixed-width side with the mark and
 * one StepRow per step; on the right, the step label, an animated stage and the Back/Skip bar.
 * open() is the only path that changes step. It sets every row's state, the label and the bar,
 * builds fresh content with make(), and hands that content to StepStage::replace with a motion
 * chosen by how the step was reached. next() and back() clamp to the step range. restart() resets
 * step_ so the preset step always reopens; it runs at construction and whenever the UI state shows
 * the welcome or presets a step.
 */
#include "ui/settings/WelcomeView.h"

#include <algorithm>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/UIState.h"
#include "ui/kit/Easing.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/TabCycle.h"
#include "ui/kit/Tween.h"
#include "ui/settings/WelcomeParts.h"
#include "ui/settings/WelcomeSteps.h"

namespace mulvo::settings {
namespace {

// The next step comes in on a softer, slower spring than the kit's.
constexpr kit::Easing::Spring stepChange{0.4, 0.86};

// A plain area in one of the theme's colours.
class Fill final : public QWidget {
public:
    explicit Fill(kit::InkLabel::Ink ink) : ink_(ink) {}

protected:
    // `ink_` is a pointer to a Theme member function, called on whatever theme kit::theme gives
    // this widget at each paint.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), (kit::theme(this).*ink_)()); }

private:
    kit::InkLabel::Ink ink_;
};

// 12-point demibold with one pixel of extra space between letters.
QFont stepLabelFont() {
    QFont font = kit::Font::ui(12, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

// Reuses the widget's opacity effect or makes one the widget owns; null widgets are ignored, and
// values outside 0..1 from a tween are clamped.
void fadeTo(QWidget* widget, qreal opacity) {
    if (!widget) return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // A different kind of effect already on the widget is replaced here, and setGraphicsEffect
    // deletes the old one.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

// Where the step's content lies, at the top: a new step comes in from the
// trailing edge while fading in, over the old one fading out.
class StepStage final : public QWidget {
public:
    // The tween drives "stepMove" from 0 to 1, and place() reads its value. Every value change
    // re-places both steps, and the end of a move settles the stage.
    StepStage() : move_(new kit::Tween(*this, "stepMove", stepChange.ms(), kit::Easing::spring<stepChange>(), 1)) {
        connect(move_, &QVariantAnimation::valueChanged, this, [this] { place(); });
        connect(move_, &QAbstractAnimation::finished, this, [this] { settle(); });
    }

    // Takes over `next`; `curve` and `ms` move it in, none puts it in place at once.
    void replace(QWidget* next, const QEasingCurve* curve, int ms) {
        // A step still leaving from an unfinished move goes at once, so at most two steps share
        // the stage.
        drop(leaving_);
        leaving_ = current_;
        current_ = next;
        next->setParent(this);
        next->installEventFilter(this);
        // With no curve, or nothing leaving (the very first step), the content lands in place;
        // settle() then drops any old step immediately.
        if (!curve || !leaving_) {
            move_->jumpTo(1);
            settle();
        } else {
            move_->setEasingCurve(*curve);
            move_->setDuration(ms);
            // Starting from 0 makes place() put the new step one full width to the right and fully
            // transparent before it moves.
            move_->jumpTo(0);
            move_->moveTo(1);
            place();
        }
        // setParent hides a widget, so it is shown again here, after being placed, so that it
        // first appears at its placed geometry.
        next->show();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // A step whose content changed (a label shown) takes its new height.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the current step is re-measured; a leaving step keeps its height while it fades.
        if (watched == current_ && event->type() == QEvent::LayoutRequest) place();
        return QWidget::eventFilter(watched, event);
    }

private:
    // Height for width lets wrapping text in a step take its full height; otherwise the hinted
    // height is used.
    static int heightOf(const QWidget& widget, int width) {
        return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    }

    // The stage has no layout: each step spans the full width from the top, at its own height.
    void place() {
        const qreal value = move_->value();
        if (current_) {
            // At value 0.5 on a 600-wide stage, the new step sits at x 300 with opacity 0.5 and
            // the old one at 0.5; at 1 the new step is at x 0.
            const int x = leaving_ ? int((1 - value) * width()) : 0;
            current_->setGeometry(x, 0, width(), heightOf(*current_, width()));
            if (leaving_) fadeTo(current_, value);
        }
        if (leaving_) {
            leaving_->setGeometry(0, 0, width(), heightOf(*leaving_, width()));
            fadeTo(leaving_, 1 - value);
        }
    }

    // Later, as a move may end while its tweens are being walked.
    static void drop(QWidget* widget) {
        if (!widget) return;
        // Hidden at once, because deleteLater waits for the event loop.
        widget->hide();
        widget->deleteLater();
    }

    // Runs when a move finishes and for a move-less replace; once leaving_ is cleared, place()
    // puts the current step at x 0.
    void settle() {
        drop(leaving_);
        leaving_ = nullptr;
        // At rest the step draws straight to the window, crisp.
        if (current_) current_->setGraphicsEffect(nullptr);
        place();
    }

    kit::Tween* move_;
    // QPointer reads as null once the widget is deleted, so place() and drop() never reach a dead
    // step.
    QPointer<QWidget> current_;
    QPointer<QWidget> leaving_;
};

} // namespace

WelcomeView::WelcomeView(Preferences& preferences, UIState& ui, Watcher& watcher, Pasteboard& pasteboard,
                         Paster& paster, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      ui_(ui),
      watcher_(watcher),
      pasteboard_(pasteboard),
      paster_(paster),
      label_(new kit::InkLabel({}, stepLabelFont(), &Theme::ink3)),
      stage_(new StepStage),
      back_(new kit::PillButton(QStringLiteral("Back"), kit::PillButtonStyle::quiet)),
      skip_(new kit::PillButton(QStringLiteral("Skip for now"), kit::PillButtonStyle::quiet)),
      autoNext_(new QTimer(this)) {
    // Side column, a one-pixel divider, then the step column, which takes all the rest through
    // stretch 1.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* side = new Fill(&Theme::side);
    side->setFixedWidth(sideWidth);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(32, 44, 32, 28);
    sideColumn->setSpacing(28);
    auto* mark = new QHBoxLayout;
    mark->setSpacing(10);
    mark->addWidget(new kit::MulvoMark(34), 0, Qt::AlignVCenter);
    mark->addWidget(new kit::InkLabel(QStringLiteral("Mulvo"), kit::Font::serif(24, QFont::DemiBold), &Theme::ink), 0,
                    Qt::AlignVCenter);
    mark->addStretch(1);
    sideColumn->addLayout(mark);
    auto* list = new QVBoxLayout;
    list->setSpacing(18);
    // rows_ must be filled before restart() at the end, because open() sets every row's state.
    for (int i = 0; i < stepCount; ++i) {
        rows_[std::size_t(i)] = new StepRow(i, QString::fromLatin1(titles[std::size_t(i)]));
        list->addWidget(rows_[std::size_t(i)]);
    }
    sideColumn->addLayout(list);
    sideColumn->addStretch(1);
    sideColumn->addWidget(
        new kit::InkLabel(QStringLiteral("What you copy never leaves this computer. Mulvo has no way online."),
                          kit::Font::ui(12.5), &Theme::ink3));
    layout->addWidget(side);

    auto* line = new Fill(&Theme::line);
    line->setFixedWidth(1);
    layout->addWidget(line);

    auto* stepColumn = new QVBoxLayout;
    stepColumn->setContentsMargins(64, 96, 64, 40);
    stepColumn->setSpacing(20);
    stepColumn->addWidget(label_);
    stepColumn->addWidget(stage_, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addStretch(1);
    bar->addWidget(skip_);
    stepColumn->addLayout(bar);
    layout->addLayout(stepColumn, 1);

    connect(back_, &QAbstractButton::clicked, this, &WelcomeView::back);
    // Skip, and later the auto-advance timer, go through next(), the same path as a step's own
    // action.
    connect(skip_, &QAbstractButton::clicked, this, &WelcomeView::next);
    autoNext_->setObjectName(QStringLiteral("autoNext"));
    // Single shot: one advance per start, and starting it again while pending restarts the
    // countdown.
    autoNext_->setSingleShot(true);
    autoNext_->setInterval(autoNextMs);
    connect(autoNext_, &QTimer::timeout, this, &WelcomeView::next);

    connect(&ui, &UIState::showWelcomeChanged, this, [this] {
        // Showing the welcome again reopens it at the preset step, dropping progress.
        if (ui_.showWelcome()) restart();
    });
    connect(&ui, &UIState::welcomeStepChanged, this, [this] {
        // Any preset step, 0 included, reopens there while shown; clearing the preset leaves the
        // view as it is.
        if (ui_.showWelcome() && ui_.welcomeStep()) restart();
    });
    // Runs last, once every widget it touches exists.
    restart();
}

// On the last step the clamp yields the same step, and open() does nothing.
void WelcomeView::next() { open(std::min(step_ + 1, stepCount - 1), Motion::forward); }

// On the first step this yields 0 again, a no-op.
void WelcomeView::back() { open(std::max(step_ - 1, 0), Motion::back); }

void WelcomeView::restart() {
    autoNext_->stop();
    // Out-of-range presets are clamped: 7 opens step 3 and −2 opens step 0.
    const std::int64_t preset = ui_.welcomeStep().value_or(0);
    // With step_ at −1, open() never skips, so the content is rebuilt even at the step already
    // shown.
    step_ = -1;
    open(int(std::clamp<std::int64_t>(preset, 0, stepCount - 1)), Motion::none);
}

void WelcomeView::open(int step, Motion motion) {
    // A repeated step keeps its content and any running move.
    if (step == step_) return;
    step_ = step;
    // At step 2, rows 0 and 1 are done, row 2 is now and row 3 later; rows animate only when the
    // step is reached by a move.
    for (int i = 0; i < stepCount; ++i)
        rows_[std::size_t(i)]->setState(i < step    ? StepRow::State::done
                                        : i == step ? StepRow::State::now
                                                    : StepRow::State::later,
                                        motion != Motion::none);
    // Step index 1 reads "STEP 2 OF 4".
    label_->setText(QStringLiteral("STEP %1 OF %2").arg(step + 1).arg(stepCount));
    back_->setVisible(step > 0);
    // Skip shows only on the two middle steps.
    skip_->setVisible(step == 1 || step == 2);

    // The new content is parented to the stage by replace(), and the old content leaves through
    // the stage.
    content_ = make(step);
    const QEasingCurve spring = kit::Easing::spring<stepChange>(), easeOut = kit::Easing::easeOut();
    // stage_ is declared as QWidget but is always built as a StepStage.
    auto* stage = static_cast<StepStage*>(stage_);
    switch (motion) {
    case Motion::none: stage->replace(content_, nullptr, 0); break;
    // Forward moves use the slower spring; back moves use a 250 ms ease-out.
    case Motion::forward: stage->replace(content_, &spring, stepChange.ms()); break;
    case Motion::back: stage->replace(content_, &easeOut, backMs); break;
    }
}

// Every step advances through the shared `next`. The paste step also gets a callback that starts
// the 600 ms auto-advance, and any index past 2 builds the try step, whose done callback finishes
// onboarding.
Step* WelcomeView::make(int step) {
    const Action next = [this] { this->next(); };
    switch (step) {
    case 0: return new MeetStep(next);
    case 1: return new PasteStep(preferences_, paster_, next, [this] { autoNext_->start(); });
    case 2: return new ShellStep(preferences_, ui_, next);
    default: return new TryStep(watcher_, pasteboard_, [this] { finishOnboarding(preferences_, ui_); });
    }
}

bool WelcomeView::focusNextPrevChild(bool next) { return kit::cycleFocus(*this, next); }

void WelcomeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // A focused button counts only if it is inside this view and visible; otherwise the step's
    // primary button is used if it is shown within the content.
    if (focused && isAncestorOf(focused) && focused->isVisible()) {
        focused->click();
    } else if (content_ && content_->primary() && content_->primary()->isVisibleTo(content_)) {
        content_->primary()->click();
    }
}

void WelcomeView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::theme(this).bg()); }

} // namespace mulvo::settings
