#pragma once
#include <memory>

#include "app/Hotkey.h"
#include "app/Paster.h"
#include "app/Updates.h"
#include "platform/qt/MainThread.h"
#include "support/FakeFileViewer.h"
#include "support/FakeLoginItem.h"
#include "support/FakeOpener.h"
#include "support/FakePasteSynthesis.h"
#include "support/FakeShortcutGrab.h"
#include "support/FakeUpdateFramework.h"
#include "ui/settings/SettingsServices.h"

namespace mulvo::test {

// What the Settings page drives, all fakes over one scheduler: the display's
// paste keys, the global shortcut, the login item, a scripted updater, the
// file manager and the browser. The door test's answer comes through Qt's
// event loop, as in the program.
class SettingsFakes {
public:
    explicit SettingsFakes(Scheduler& on) : scheduler(on) {}

    settings::Services services() {
        return {paster, hotkey, login, updates, files, &opener, scheduler, post, sealed, knockTarget};
    }

    Scheduler& scheduler;
    FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    FakeShortcutGrab grab;
    Hotkey hotkey{grab, scheduler};
    FakeLoginItem login;
    std::shared_ptr<FakeUpdateFramework::Script> script = std::make_shared<FakeUpdateFramework::Script>();
    Updates updates{"https://updates.example/feed", FakeUpdateFramework::factory(script)};
    FakeFileViewer files;
    FakeOpener opener;
    Seal::Post post = &postToMainThread;
    bool sealed = true;
    Seal::Target knockTarget{"127.0.0.1", 9};
};

} // namespace mulvo::test
