#pragma once
#include <filesystem>
#include <memory>
#include <utility>

#include "app/AppModel.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"

namespace mulvo::test {

// What a model over fakes runs over: the clipboard, workspace, keyring,
// settings and password check in memory, on a clock that stands still and is
// the scheduler too.
struct FakeServices {
    AppModel::Services services() { return {board, workspace, clock, clock, keyStore, standard, demo, auth}; }

    // A model over these with the rules in `resources`, its checker path, data
    // folder (data/Mulvo) and temporary files inside `folder`.
    std::unique_ptr<AppModel> makeModel(const std::filesystem::path& folder, std::filesystem::path resources,
                                        AppModel::Environment environment = {}) {
        std::filesystem::create_directories(folder / "tmp");
        environment.emplace("TMPDIR", (folder / "tmp").string());
        return std::make_unique<AppModel>(
            services(),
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
