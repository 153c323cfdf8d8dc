#include "program/AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include "app/UpdateCheckHook.h"
#include "app/Version.h"
#include "platform/Defaults.h"
#include "platform/LogSink.h"
#include "platform/Opener.h"
#include "platform/Seal.h"
#include "platform/qt/MainThread.h"
#include "store/ClipLog.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/Typeface.h"
#include "ui/menubar/FloatingPanel.h"
#include "app/Opening.h"
#include "ui/menubar/AwayNotes.h"
#include "ui/menubar/HiddenCard.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/PasteGuard.h"
#include "ui/menubar/PickerController.h"
#include "ui/menubar/StatusBar.h"
#include "ui/window/RootView.h"
#include "watch/Helper.h"
#include "watch/LinkEvents.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

constexpr char name[] = "Mulvo";

// The focused text field, when the focus is in one.
QWidget* focusedTextField() {
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

} // namespace

AppDelegate::AppDelegate(Desktop desktop, AppModel::Places places, AppModel::Environment environment, bool autostart,
                         QObject* parent)
    : QObject(parent),
      desktop_(desktop),
      resources_(places.resources),
      autostart_(autostart),
      paster_(desktop.pasteSynthesis),
      hotkey_(desktop.shortcutGrab, desktop.scheduler),
      // The build's feed and no framework: Linux has none.
      updates_(updateFeed(), {}),
      app_(std::make_unique<AppModel>(desktop, std::move(places), std::move(environment))),
      helper_(std::make_unique<Helper>()) {}

AppDelegate::~AppDelegate() {
    // Before the model it shows; a child would go after it.
    delete statusBar_;
}

void AppDelegate::launch() {
    if (statusBar_) return;
    // Typefaces, symbols and the style first: every view draws with them,
    // the corner card too.
    kit::Typeface::registerFonts(QString::fromStdString((resources_ / "Fonts").string()));
    kit::Symbols::setFolder(QString::fromStdString((resources_ / "Icons").string()));
    // The kit's scroll bars everywhere; the application takes it over.
    QApplication::setStyle(new kit::KitStyle);
    // Then the tray icon and the clipboard watch, on this turn: the user sees
    // the program is there and the first copy is hushed, while the window and
    // the rest are made on the turns after.
    card_ = std::make_unique<HiddenCard>(HiddenCardView::Services{app_->log(), app_->watcher(), app_->preferences(),
                                                                  app_->ui(), desktop_.clock, desktop_.scheduler},
                                         desktop_.scheme);
    surfaces_.card = [card = card_.get()]() -> QWidget* { return card->window(); };
    // Until the window shows, what the surfaces say goes to the desktop.
    app_->ui().setWindowShown(false);
    notes_ =
        std::make_unique<AwayNotes>(app_->ui(), desktop_.notifier, desktop_.scheme, desktop_.scheduler, card_.get());
    statusBar_ = new StatusBar(app_->clipParts(), desktop_.scheme, desktop_.pointer, this);
    QPointer<AppDelegate> self(this);
    statusBar_->openWindow = [self] {
        if (self) self->showWindow();
    };
    statusBar_->openPicker = [self] {
        if (self && self->picker_) self->picker_->open();
    };
    statusBar_->install();
    surfaces_.menu = [bar = statusBar_]() -> QWidget* { return bar->panel(); };
    surfaces_.openMenu = [bar = statusBar_] { bar->open(); };
    connect(&app_->watcher(), &Watcher::noticePublished, card_.get(), &HiddenCard::show);
    // The link service first: its clipboard log starts hearing readers a
    // moment after, and a copy hushed before then has readers not known.
    followLinkEvents(*helper_, app_->watcher(), desktop_.workspace);
    if (!app_->demo()) {
        helper_->startWatching();
        app_->watcher().start();
    }
    QTimer::singleShot(0, this, &AppDelegate::finishLaunch);
}

void AppDelegate::finishLaunch() {
    // One cache of decoded pictures, so that a picture the window drew is not
    // decoded again for the picker.
    thumbnails_ = std::make_unique<kit::Thumbnails>();
    makeWindow();
    // The window's sharing type has no X11 form: nothing keeps a window out of
    // a screen capture there.

    // The picker first among the surfaces.
    picker_ = std::make_unique<PickerController>(
        app_->clipParts(), PickerController::Services{paster_, desktop_.shortcutGrab, desktop_.pointer,
                                                      desktop_.activeWindows, desktop_.workspace, desktop_.entries,
                                                      desktop_.scheme, desktop_.scheduler, *thumbnails_});
    surfaces_.picker = [picker = picker_.get()] { return picker->window(); };
    surfaces_.openPicker = [picker = picker_.get()] { picker->open(); };

    // A shortcut another program holds leaves the launch unchanged.
    QPointer<AppDelegate> self(this);
    hotkey_.action = [self] {
        if (self) self->picker_->toggle();
    };
    (void)hotkey_.registerShortcut(app_->preferences().shortcut());
    pasteGuard_ = std::make_unique<PasteGuard>(
        PasteGuard::Services{app_->watcher(), app_->preferences(), desktop_.keyTap, paster_, desktop_.clock,
                             desktop_.scheduler, app_->ui(), desktop_.scheme, desktop_.pointer, desktop_.workspace});

    if (!app_->demo()) pasteGuard_->start();
    // The screen-sharing setting is the only preference followed at launch, and
    // it has no X11 form.

    app_->ui().setShowWelcome(!app_->preferences().welcomed());
    ScreenshotHooks::apply({*app_, desktop_.scheduler, surfaces_, [] { QCoreApplication::quit(); }});
    scheduleUpdateCheck(app_->environment(), desktop_.scheduler, updates_);

    const bool shows = app_->ui().showWelcome() || app_->demo() ||
                       app_->environment().contains(ScreenshotHooks::showVariable) || !autostart_;
    launched_ = true;
    // Asked for by the tray or a second start while it was being made.
    if (shows || showPending_) showWindow();
    // The picker is made on a turn of its own, after the window showed, so
    // that its first opening is as quick as the next ones.
    QTimer::singleShot(0, this, [self] {
        if (self && self->picker_) self->picker_->prepare();
    });
}

void AppDelegate::makeWindow() {
    window_ = std::make_unique<QMainWindow>();
    window_->setWindowTitle(name);
    window_->setCentralWidget(
        new window::RootView(window::Parts{app_->clipParts(), app_->keys(), app_->pasteboard(), app_->storage(),
                                           app_->shellHooks(), app_->historyScanner(), app_->demo()},
                             desktop_.scheme, *thumbnails_,
                             settings::Services{paster_, hotkey_, desktop_.loginItem, updates_, desktop_.fileViewer,
                                                desktop_.opener, desktop_.scheduler, &postToMainThread, Seal::sealed()},
                             *helper_));
    window_->setMinimumSize(minimumSize);
    window_->resize(windowSize);
    window_->installEventFilter(this);
    surfaces_.main = [window = QPointer<QWidget>(window_.get())]() -> QWidget* { return window; };
    restoreFrame();
    makeMenus(*window_->menuBar());
}

std::optional<QRect> AppDelegate::savedFrame() const {
    const std::optional<Defaults::Value> saved = desktop_.standard.object(frameKey);
    if (!saved || !saved->is_array() || saved->size() != 4) return std::nullopt;
    std::array<int, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Defaults::Value& value = (*saved)[i];
        if (!value.is_number_integer()) return std::nullopt;
        values[i] = value.get<int>();
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

void AppDelegate::restoreFrame() {
    const std::optional<QRect> frame = savedFrame();
    // Without one the window manager places it; its size is still bounded.
    if (!frame) {
        fitToScreen(window_->geometry(), false);
        return;
    }
    const auto area = kit::ScreenFit::availableAt(frame->center());
    // A frame saved on a screen smaller than the minimum is not below it.
    const QSize least = area ? minimumSize.boundedTo(area->size()) : minimumSize;
    if (frame->width() >= least.width() && frame->height() >= least.height()) {
        fitToScreen(*frame, true);
        return;
    }
    QRect centred(QPoint(), windowSize);
    if (area) centred.moveCenter(area->center());
    fitToScreen(centred, true);
}

QMargins AppDelegate::decoration() const {
    // None until the window manager has framed the window.
    const QRect inner = window_->geometry();
    const QRect outer = window_->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void AppDelegate::fitToScreen(const QRect& wanted, bool place) {
    const auto area = kit::ScreenFit::availableAt(wanted.center());
    if (!area) {
        if (place) window_->setGeometry(wanted);
        return;
    }
    // A screen smaller than the minimum lowers it, so that the window fits whole.
    const QMargins frame = decoration();
    const QSize least = minimumSize.boundedTo(area->marginsRemoved(frame).size());
    window_->setMinimumSize(least);
    const QRect fitted = kit::ScreenFit::fit(wanted, *area, frame, least);
    if (!place)
        window_->resize(fitted.size());
    else if (fitted != window_->geometry())
        window_->setGeometry(fitted);
}

void AppDelegate::saveFrame() {
    // A window never shown this run has no frame of its own yet.
    if (!window_ || !shown_) return;
    const QRect frame = window_->geometry();
    desktop_.standard.setObject(frameKey,
                                Defaults::Value::array({frame.x(), frame.y(), frame.width(), frame.height()}));
}

void AppDelegate::makeMenus(QMenuBar& bar) {
    QMainWindow* window = window_.get();
    const auto add = [](QMenu* menu, const QString& title, const QKeySequence& keys, auto&& action) {
        QAction* item = menu->addAction(title);
        item->setShortcut(keys);
        connect(item, &QAction::triggered, menu, std::forward<decltype(action)>(action));
        return item;
    };

    QMenu* own = bar.addMenu(name);
    add(own, "About Mulvo", {}, [window] {
        QMessageBox box(QMessageBox::NoIcon, "About Mulvo",
                        QString("<b>Mulvo</b><br>%1").arg(QString::fromStdString(versionText())), QMessageBox::Ok,
                        window);
        // A dialog is a window of its own: it takes the window's palette only when told.
        box.setPalette(window->palette());
        box.exec();
    });
    own->addSeparator();
    add(own, QString::fromUtf8("Settings\u2026"), QKeySequence("Ctrl+,"), [this] { openSettings(); });
    add(own, QString::fromUtf8("Check for Updates\u2026"), {}, [this] { checkUpdates(); });
    own->addSeparator();
    add(own, "Hide Mulvo", QKeySequence("Ctrl+H"), [window] { window->hide(); });
    add(own, "Quit Mulvo", QKeySequence("Ctrl+Q"), [] { QCoreApplication::quit(); });

    // On the focused text field, whichever kind it is.
    QMenu* edit = bar.addMenu("Edit");
    const auto onField = [](const char* slot) {
        return [slot] {
            if (QWidget* field = focusedTextField()) QMetaObject::invokeMethod(field, slot);
        };
    };
    add(edit, "Undo", QKeySequence("Ctrl+Z"), onField("undo"));
    add(edit, "Redo", QKeySequence("Ctrl+Shift+Z"), onField("redo"));
    edit->addSeparator();
    add(edit, "Cut", QKeySequence("Ctrl+X"), onField("cut"));
    add(edit, "Copy", QKeySequence("Ctrl+C"), onField("copy"));
    add(edit, "Paste", QKeySequence("Ctrl+V"), onField("paste"));
    add(edit, "Select All", QKeySequence("Ctrl+A"), onField("selectAll"));

    QMenu* go = bar.addMenu("Go");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page page = pages[i].value;
        add(go, QString::fromUtf8(pages[i].title.data(), static_cast<qsizetype>(pages[i].title.size())),
            QKeySequence(QString("Ctrl+%1").arg(i + 1)), [this, page] { goTo(page); });
    }

    QMenu* windows = bar.addMenu("Window");
    add(windows, "Minimize", QKeySequence("Ctrl+M"), [window] { window->showMinimized(); });
    add(windows, "Close", QKeySequence("Ctrl+W"), [window] { window->close(); });

    QMenu* help = bar.addMenu("Help");
    add(help, "Mulvo Help", QKeySequence("Ctrl+?"), [this] { openHelp(); });

    // The menu bar and its menus follow the window's theme: the menus are
    // windows of their own, which take a palette from their parent only so.
    for (QMenu* menu : bar.findChildren<QMenu*>()) menu->setAttribute(Qt::WA_WindowPropagation);
    kit::KitRoot::follow(*window, app_->ui(), desktop_.scheme);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Toasts go to the window only while it is on screen.
    if (watched == window_.get()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            app_->ui().setWindowShown(window_->isVisible() && !window_->isMinimized());
            break;
        default: break;
        }
    }
    // Closing only hides the window; every revealed secret is masked again.
    if (watched == window_.get() && event->type() == QEvent::Close) {
        saveFrame();
        app_->ui().setRevealed({});
    }
    // Active means framed: the title bar's height is known now.
    if (watched == window_.get() && event->type() == QEvent::WindowActivate && fitPending_) {
        fitPending_ = false;
        fitToScreen(window_->geometry(), true);
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::showWindow() {
    if (!window_) {
        showPending_ = true;
        return;
    }
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    if (!window_->isVisible()) fitPending_ = true;
    window_->show();
    shown_ = true;
    window_->raise();
    window_->activateWindow();
    QPointer<AppDelegate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->window_) return;
        if (QWidget* field = focusedTextField(); field && field->window() == self->window_.get()) field->clearFocus();
    });
}

void AppDelegate::openSettings() { goTo(Page::settings); }

void AppDelegate::checkUpdates() {
    openSettings();
    updates_.check();
}

void AppDelegate::goTo(Page page) {
    app_->ui().setPage(page);
    showWindow();
}

void AppDelegate::openHelp() { Opening::help(desktop_.opener, app_->ui()); }

void AppDelegate::terminate() {
    saveFrame();
    app_->log().save();
    app_->log().flush();
}

} // namespace mulvo
