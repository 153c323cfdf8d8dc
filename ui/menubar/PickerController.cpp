#include "ui/menubar/PickerController.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "app/ClipCommands.h"
#include "app/UIState.h"
#include "app/Paster.h"
#include "platform/ActiveWindowWatch.h"
#include "platform/ShortcutGrab.h"
#include "platform/Workspace.h"
#include "platform/linux/Terminals.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/ScreenFit.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/PickerModel.h"
#include "ui/menubar/PickerView.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {

PickerController::PickerController(ClipParts parts, Services services, QObject* parent)
    : QObject(parent),
      parts_(parts),
      services_(services),
      model_(std::make_unique<PickerModel>(parts.log, parts.watcher)) {}

PickerController::~PickerController() {
    paste_.cancel();
    if (watching_) services_.activeWindows.stop(watching_);
}

bool PickerController::isOpen() const { return panel_ && panel_->isVisible(); }

QWidget* PickerController::window() const { return panel_.get(); }

void PickerController::prepare() {
    if (panel_) return;
    make();
    // In the state an opening starts from, so that the opened row, its fonts
    // and glyphs are made and drawn too.
    model_->reset();
    place();
    panel_->showUnseen();
}

void PickerController::toggle() {
    if (isOpen())
        close();
    else
        open();
}

void PickerController::make() {
    panel_ = std::make_unique<KeyPanel>(services_.pointer, KeyPanel::pickerTitle, PickerView::cardSize);
    panel_->setLevel(FloatingPanel::Level::modalPanel);
    root_ = new PickerRoot(parts_, *model_, services_.paster, services_.thumbnails, services_.scheme);
    panel_->setContent(root_);
    QLineEdit& field = root_->view().searchField();
    panel_->setKeyWidget(&field);
    // The one key handler for the panel's life: every key reaches the field
    // through it.
    field.installEventFilter(this);
    connect(panel_.get(), &KeyPanel::resignedKey, this, [this] {
        // The password dialog took the keyboard: that is no leaving.
        if (!asking_) close();
    });
    connect(&root_->view(), &PickerView::chosen, this, &PickerController::choose);
    connect(&root_->view(), &PickerView::chosenClean, this, &PickerController::chooseClean);
}

void PickerController::open() {
    if (!panel_) make();
    // A second opening keeps the window the user was in.
    if (!isOpen()) target_ = services_.workspace.activeWindow();
    if (!watching_) watching_ = services_.activeWindows.listen([this](std::uint32_t window) { activated(window); });
    model_->open();
    place();
    panel_->present();
}

void PickerController::place() {
    const auto area = kit::ScreenFit::availableAt(QCursor::pos());
    if (!area) return;
    const QSize size = PickerView::cardSize;
    const QRect wanted(area->x() + area->width() / 2 - size.width() / 2,
                       area->y() + static_cast<int>(0.38 * area->height()) - size.height() / 2, size.width(),
                       size.height());
    // A short screen shortens the list; the search field stays on it.
    const QRect fitted =
        kit::ScreenFit::fit(wanted, *area, kit::ScreenFit::panelMargins, {size.width(), PickerView::minimumHeight});
    panel_->resize(fitted.size());
    panel_->move(fitted.topLeft());
}

void PickerController::close() {
    if (watching_) services_.activeWindows.stop(watching_);
    watching_ = 0;
    if (panel_) panel_->hide();
}

void PickerController::activated(std::uint32_t window) {
    // The password dialog takes the focus, and after a refusal the window
    // manager hands it back: neither is the user going elsewhere.
    if (asking_ || window == target_.value_or(0)) return;
    close();
}

void PickerController::choose(const Clip& clip) {
    if (asking_) return;
    const bool asks = clip.isSecret() && parts_.preferences.askToShow() && !parts_.ui.revealed().contains(clip.id);
    if (asks) {
        // The desktop's password dialog needs the keyboard; a second Return
        // cannot start a second copy meanwhile.
        asking_ = true;
        if (panel_) panel_->releaseKeys();
    }
    parts_.commands.copy(clip, [this, alive = std::weak_ptr<const bool>(alive_)](bool copied) {
        if (alive.expired()) return;
        asking_ = false;
        if (!copied) {
            if (panel_ && panel_->isVisible()) panel_->takeKeys();
            return;
        }
        pasteOrSay(copiedToast);
    });
}

void PickerController::chooseClean(const Clip& clip) {
    if (asking_ || !parts_.watcher.copyClean(clip)) return;
    pasteOrSay(copiedCleanToast);
}

void PickerController::pasteOrSay(const char* toast) {
    close();
    if (!parts_.preferences.pasteDirectly() || !services_.paster.allowed()) {
        parts_.ui.say(toast);
        return;
    }
    paste_.cancel();
    paste_ = services_.scheduler.after(pasteDelay, [this, toast, alive = std::weak_ptr<const bool>(alive_)] {
        if (alive.expired()) return;
        // The focus may have moved meanwhile (the password dialog, the window
        // manager): a copy pasted elsewhere could land a secret in a chat.
        const bool there = target_ && services_.workspace.activeWindow() == target_;
        const Terminals::PasteKeys keys = there ? pasteKeys(*target_) : Terminals::PasteKeys::none;
        if (there && keys == Terminals::PasteKeys::none) {
            parts_.ui.say(terminalToast);
            return;
        }
        // Not pasted when another window has the focus, or took it or the
        // keyboard just now.
        if (!there || !services_.paster.pressCommandV(*target_, keys == Terminals::PasteKeys::controlShift))
            parts_.ui.say(toast);
    });
}

Terminals::PasteKeys PickerController::pasteKeys(std::uint32_t window) {
    const std::optional<RunningApp> app = services_.workspace.windowApp(window);
    return app ? Terminals::pasteKeys(app->identity, services_.entries) : Terminals::PasteKeys::control;
}

bool PickerController::isShortcut(const QKeyEvent& event) const {
    // The very key the grab holds, not the one that types "v": on Dvorak
    // those two differ.
    if (event.nativeScanCode() != services_.shortcut.keyCode()) return false;
    const Qt::KeyboardModifiers held = event.modifiers();
    const ShortcutModifiers wanted = PickerShortcuts::modifiers(parts_.preferences.shortcut());
    return ShortcutModifiers{held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
                             held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::MetaModifier)} == wanted;
}

bool PickerController::key(const QKeyEvent& event) {
    const std::vector<const Clip*>& results = model_->listed();
    const Clip* selected = model_->selectedClip();
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    // The picker's own shortcut cannot fire while the picker holds the keyboard.
    if (isShortcut(event)) {
        close();
        return true;
    }
    // Every key comes to the field, which holds the grab, and Tab moves the
    // focus on through the opened row's buttons: Space and Return press the
    // one Tab reached, and typing goes back to the search.
    // Tab's focus shows only in Qt's active window, which the grab's focus
    // event makes the panel, unless that event came before the panel was Qt's.
    if ((event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) && panel_ &&
        QApplication::activeWindow() != panel_.get())
        QApplication::setActiveWindow(panel_.get());
    auto* button = dynamic_cast<kit::KitButton*>(panel_ ? panel_->focusWidget() : nullptr);
    if (button && button->showsFocus() && !control) {
        switch (event.key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A held key presses once.
            if (!event.isAutoRepeat()) button->click();
            return true;
        default:
            if (!event.text().isEmpty() && event.text().at(0).isPrint())
                root_->view().searchField().setFocus(Qt::OtherFocusReason);
        }
    }
    switch (event.key()) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected) choose(Clip(*selected));
        return true;
    case Qt::Key_Down: model_->moveDown(); return true;
    case Qt::Key_Up: model_->moveUp(); return true;
    case Qt::Key_Backspace:
        if (!control) return false;
        if (selected) parts_.commands.remove(Clip(*selected));
        return true;
    default: break;
    }
    if (!control) return false;
    if (event.key() == Qt::Key_P && selected) {
        parts_.commands.togglePin(Clip(*selected));
        return true;
    }
    if (event.key() >= Qt::Key_1 && event.key() <= Qt::Key_9) {
        const auto n = static_cast<std::size_t>(event.key() - Qt::Key_0);
        if (n > results.size()) return false;
        choose(Clip(*results[n - 1]));
        return true;
    }
    return false;
}

bool PickerController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && key(*static_cast<QKeyEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
}

} // namespace mulvo
