#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include <QObject>
#include <QMargins>
#include <QRect>
#include <QSize>

#include "app/AppModel.h"
#include "app/Hotkey.h"
#include "app/Paster.h"
#include "app/Updates.h"
#include "platform/Desktop.h"
#include "program/ScreenshotHooks.h"

class QMainWindow;
class QMenuBar;

namespace mulvo {

class Helper;
class AwayNotes;
class HiddenCard;
class PasteGuard;
class PickerController;
class StatusBar;
namespace kit {
class Thumbnails;
}

// Builds the model, then at launch the main window with its menu bar and the
// tray icon, wires the long-lived objects together, starts the clipboard
// watch and decides whether the window shows. Everything runs on the main
// thread; made once by the entry and kept for the run.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    static constexpr QSize windowSize{1100, 760};
    static constexpr QSize minimumSize{920, 620};
    // The window's last frame (x, y, width, height) in the standard suite.
    static constexpr const char* frameKey = "mainWindowFrame";

    // The desktop's services outlive the delegate. `autostart`: started as a
    // login item, which leaves the window hidden when nothing else asks for it.
    AppDelegate(Desktop desktop, AppModel::Places places, AppModel::Environment environment, bool autostart,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    AppModel& app() { return *app_; }
    // Null until the launch has made it.
    QMainWindow* window() const { return window_.get(); }
    StatusBar* statusBar() const { return statusBar_; }
    // The windows the screenshot hooks picture; each surface sets its own
    // when it is made, before the hooks run.
    ShotSurfaces& surfaces() { return surfaces_; }
    // Null until the launch has made them.
    PasteGuard* pasteGuard() const { return pasteGuard_.get(); }
    HiddenCard* card() const { return card_.get(); }
    AwayNotes* notes() const { return notes_.get(); }
    PickerController* picker() const { return picker_.get(); }
    // The pictures of image clips that the window's lists and the picker
    // share; null until the launch has made them.
    kit::Thumbnails* thumbnails() const { return thumbnails_.get(); }

    // The launch sequence; once, on the event loop's first turn. The tray
    // icon and the clipboard watch come at once, the rest on the next turns.
    void launch();
    // Whether the launch has made everything: the window, the picker and the rest.
    bool launched() const { return launched_; }
    // At quit: the history's last snapshot is written before the process ends.
    void terminate();

    // Shows, raises and activates the window; no text field keeps the focus.
    // Asked before the window is made, it shows once it is.
    void showWindow();
    void openSettings();
    // The Settings page, then the update driver's check.
    void checkUpdates();
    void openHelp();
    void goTo(Page page);

private:
    // The window, the picker, the shortcut, the paste guard and the link.
    void finishLaunch();
    void makeWindow();
    std::optional<QRect> savedFrame() const;
    void restoreFrame();
    // The frame the window manager draws around the window.
    QMargins decoration() const;
    // The window within the available area of the screen `wanted` is on, its
    // frame included; `place` false keeps the window manager's placement.
    void fitToScreen(const QRect& wanted, bool place);
    void saveFrame();
    void makeMenus(QMenuBar& bar);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Desktop desktop_;
    std::filesystem::path resources_;
    bool autostart_;
    // The synthesised paste, the picker's shortcut and the update driver,
    // one each for the run; they outlive every view handed them.
    Paster paster_;
    Hotkey hotkey_;
    Updates updates_;
    std::unique_ptr<AppModel> app_;
    // The link client; goes before the watcher it reports to.
    std::unique_ptr<Helper> helper_;
    // Outlives the window and the picker that draw from it.
    std::unique_ptr<kit::Thumbnails> thumbnails_;
    std::unique_ptr<QMainWindow> window_;
    // Goes before the model.
    std::unique_ptr<PickerController> picker_;
    // Goes before the model it shows.
    std::unique_ptr<HiddenCard> card_;
    // What is said while the window is hidden; goes before the card.
    std::unique_ptr<AwayNotes> notes_;
    StatusBar* statusBar_ = nullptr; // a child
    ShotSurfaces surfaces_;
    std::unique_ptr<PasteGuard> pasteGuard_;
    bool shown_ = false;
    bool launched_ = false;
    bool showPending_ = false;
    // Fitted again once shown: only then is the window manager's frame known.
    bool fitPending_ = false;
};

} // namespace mulvo
