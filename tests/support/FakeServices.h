#pragma once
#include <filesystem>
#include <memory>
#include <utility>

#include "app/AppModel.h"
#include "platform/Desktop.h"
#include "platform/linux/DesktopEntries.h"
#include "support/FakeActiveWindowWatch.h"
#include "support/FakeColorScheme.h"
#include "support/FakeFileViewer.h"
#include "support/FakeKeyStore.h"
#include "support/FakeKeyTap.h"
#include "support/FakeLoginItem.h"
#include "support/FakeOpener.h"
#include "support/FakeNotifier.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteSynthesis.h"
#include "support/FakePasteboard.h"
#include "support/FakePointerWatch.h"
#include "support/FakeShortcutGrab.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"

namespace mulvo::test {

// The whole desktop in memory: the clipboard, workspace, keyring, settings,
// password check, watches, keys and the rest, on a clock that stands still and
// is the scheduler too.
struct FakeServices {
    Desktop desktop() {
        return {board,      workspace,    clock,         clock,    keyStore,     standard,       demo,
                auth,       pointerWatch, activeWindows, keyTap,   shortcutGrab, pasteSynthesis, loginItem,
                fileViewer, colorScheme,  entries,       notifier, &opener};
    }

    // A model over these with the rules in `resources`, its checker path, data
    // folder (data/Mulvo) and temporary files inside `folder`.
    std::unique_ptr<AppModel> makeModel(const std::filesystem::path& folder, std::filesystem::path resources,
                                        AppModel::Environment environment = {}) {
        std::filesystem::create_directories(folder / "tmp");
        environment.emplace("TMPDIR", (folder / "tmp").string());
        return std::make_unique<AppModel>(
            desktop(),
            AppModel::Places{std::move(resources), folder / "bin" / "mulvo-check", folder / "data" / "Mulvo"},
            std::move(environment));
    }

    ManualClock clock;
    FakePasteboard board;
    FakeWorkspace workspace;
    FakeKeyStore keyStore;
    MemoryDefaults standard;
    MemoryDefaults demo;
    FakeOwnerAuth auth;
    FakePointerWatch pointerWatch;
    FakeActiveWindowWatch activeWindows;
    FakeKeyTap keyTap;
    FakeShortcutGrab shortcutGrab;
    FakePasteSynthesis pasteSynthesis;
    FakeLoginItem loginItem;
    FakeFileViewer fileViewer;
    FakeColorScheme colorScheme;
    DesktopEntries entries;
    FakeNotifier notifier;
    FakeOpener opener;
};

// One model over FakeServices in a temporary folder of its own, for the
// benchmarks of views.
struct FakeModel : FakeServices {
    explicit FakeModel(std::filesystem::path resources, AppModel::Environment environment = {})
        : app(makeModel(folder.path(), std::move(resources), std::move(environment))) {}

    TempFolder folder;
    std::unique_ptr<AppModel> app;
};

} // namespace mulvo::test
