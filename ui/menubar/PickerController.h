#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "platform/Clock.h"
#include "platform/linux/Terminals.h"
#include "store/Clip.h"

class QKeyEvent;
class QWidget;

namespace mulvo {

class ActiveWindowWatch;
class AppModel;
class ColorScheme;
class DesktopEntries;
class KeyPanel;
class Paster;
class ShortcutGrab;
class PickerModel;
class PickerRoot;
class PointerWatch;
class Workspace;
namespace kit {
class Thumbnails;
}

// The picker: a key panel over the app the user works in, opened by the
// global shortcut, that finds an older copy, puts it back on the clipboard and
// pastes it where the user was. One key handler for the panel's life; the app
// in front stays active, and a paste goes only to the window that was active
// when the picker opened. Main thread only.
class PickerController final : public QObject {
    Q_OBJECT

public:
    static constexpr Seconds pasteDelay{0.07};
    static constexpr const char* copiedToast = "Copied";
    static constexpr const char* copiedCleanToast = "Copied without the keys";
    // A terminal with no known clipboard paste key gets no keys at all.
    static constexpr const char* terminalToast = "Copied: paste with your terminal's paste";

    struct Services {
        Paster& paster;
        // The global shortcut's key, which the open picker, holding the
        // keyboard, sees as an ordinary key press.
        const ShortcutGrab& shortcut;
        PointerWatch& pointer;
        ActiveWindowWatch& activeWindows;
        // The window the user works in, and whether it is a terminal's, which
        // pastes on keys of its own.
        Workspace& workspace;
        DesktopEntries& entries;
        ColorScheme& scheme;
        Scheduler& scheduler;
        // Shared with the main window's clip lists.
        kit::Thumbnails& thumbnails;
    };

    // Everything given outlives the controller.
    PickerController(AppModel& app, Services services, QObject* parent = nullptr);
    ~PickerController() override;

    bool isOpen() const;
    // The panel; null before it is made, by prepare() or the first opening.
    QWidget* window() const;
    PickerModel& model() { return *model_; }

    // Makes the panel, its native window and its first drawing without
    // showing it, so that even the first opening is a warm one.
    void prepare();
    void toggle();
    // Shows the picker with an empty query and takes the keyboard; on an open
    // picker it only resets and raises it.
    void open();
    void close();
    // Puts the copy back on the clipboard, asking for the password first when
    // the settings say so, closes and pastes it where the user was.
    void choose(const Clip& clip);
    // The same with the copy's keys replaced by placeholders.
    void chooseClean(const Clip& clip);
    // The picker's keys; true when the key was used and must not reach the
    // search field.
    bool key(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make();
    void place();
    // After a copy went on the clipboard: close, then paste or say `toast`.
    void pasteOrSay(const char* toast);
    bool isShortcut(const QKeyEvent& event) const;
    Terminals::PasteKeys pasteKeys(std::uint32_t window);
    void activated(std::uint32_t window);

    AppModel& app_;
    Services services_;
    std::unique_ptr<PickerModel> model_;
    std::unique_ptr<KeyPanel> panel_;
    PickerRoot* root_ = nullptr;
    // The window that was active when the picker opened.
    std::optional<std::uint32_t> target_;
    // A copy waits for the password: the keyboard is the dialog's.
    bool asking_ = false;
    int watching_ = 0;
    TimerHandle paste_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace mulvo
