#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include <QObject>
#include <QRect>
#include <QSize>

#include "app/AppModel.h"
#include "program/ScreenshotHooks.h"

class QMainWindow;
class QMenuBar;

namespace mulvo {

class ActiveWindowWatch;
class FileViewer;
class HiddenCard;
class KeyTap;
class LoginItem;
class Opener;
class PasteGuard;
class PickerController;
class PointerWatch;
class PortalColorScheme;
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

    // `opener` opens web pages (null when there is none) and outlives the
    // delegate. `autostart`: started as a login item, which leaves the window
    // hidden when nothing else asks for it.
    AppDelegate(AppModel::Services services, AppModel::Places places, AppModel::Environment environment, Opener* opener,
                bool autostart, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppModel& app() { return *app_; }
    // Null until launch().
    QMainWindow* window() const { return window_.get(); }
    StatusBar* statusBar() const { return statusBar_; }
    // The windows the screenshot hooks picture; each surface sets its own
    // when it is made, before the hooks run.
    ShotSurfaces& surfaces() { return surfaces_; }
    // Null until launch().
    PasteGuard* pasteGuard() const { return pasteGuard_.get(); }
    HiddenCard* card() const { return card_.get(); }
    PickerController* picker() const { return picker_.get(); }
    // The one watch of presses that the floating panels share; null until launch().
    PointerWatch* pointerWatch() const { return pointer_.get(); }
    // The pictures of image clips that the window's lists and the picker
    // share; null until launch().
    kit::Thumbnails* thumbnails() const { return thumbnails_.get(); }

    // The launch sequence; once, on the event loop's first turn.
    void launch();
    // At quit: the history's last snapshot is written before the process ends.
    void terminate();

    // Shows, raises and activates the window; no text field keeps the focus.
    void showWindow();
    void openSettings();
    // The Settings page, then the update driver's check.
    void checkUpdates();
    void openHelp();
    void goTo(Page page);

private:
    void makeWindow();
    void restoreFrame();
    void saveFrame();
    void makeMenus(QMenuBar& bar);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Defaults& standard_;
    Workspace& workspace_;
    Clock& clock_;
    Scheduler& scheduler_;
    std::filesystem::path resources_;
    Opener* opener_;
    bool autostart_;
    std::unique_ptr<AppModel> app_;
    // Outlives the window and the picker that draw from it.
    std::unique_ptr<kit::Thumbnails> thumbnails_;
    // What the Settings page drives; they outlive the window.
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<FileViewer> fileViewer_;
    std::unique_ptr<QMainWindow> window_;
    // The desktop's light or dark preference, which every surface's palette follows.
    std::unique_ptr<PortalColorScheme> scheme_;
    // Outlives every panel it is handed to.
    std::unique_ptr<PointerWatch> pointer_;
    std::unique_ptr<ActiveWindowWatch> activeWindows_;
    // Goes before the model and the pointer watch it uses.
    std::unique_ptr<PickerController> picker_;
    // Goes before the model it shows.
    std::unique_ptr<HiddenCard> card_;
    StatusBar* statusBar_ = nullptr; // a child
    ShotSurfaces surfaces_;
    // The tap outlives the guard, which stops it.
    std::unique_ptr<KeyTap> keyTap_;
    std::unique_ptr<PasteGuard> pasteGuard_;
    bool shown_ = false;
};

} // namespace mulvo
