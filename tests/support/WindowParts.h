#pragma once
#include "app/AppModel.h"
#include "ui/window/WindowParts.h"

namespace mulvo::test {

// The main window's parts of a model, as the program hands them out.
inline window::Parts windowParts(AppModel& app) {
    return {app.clipParts(),  app.keys(),           app.pasteboard(), app.storage(),
            app.shellHooks(), app.historyScanner(), app.demo()};
}

} // namespace mulvo::test
