#pragma once
// The application model over the test fakes in a temporary folder, for the
// benchmarks of views.
#include <filesystem>
#include <memory>

#include "app/AppModel.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"

namespace mulvo::bench {

struct FakesModel {
    // `resources` holds rules.json; `environment` gets TMPDIR inside the folder.
    explicit FakesModel(std::filesystem::path resources, AppModel::Environment environment = {}) {
        std::filesystem::create_directories(folder.path() / "tmp");
        environment.emplace("TMPDIR", (folder.path() / "tmp").string());
        app = std::make_unique<AppModel>(
            AppModel::Services{board, workspace, clock, clock, keyStore, standard, demo, auth},
            AppModel::Places{std::move(resources), folder.path() / "bin" / "mulvo-check",
                             folder.path() / "data" / "Mulvo"},
            std::move(environment));
    }

    test::TempFolder folder;
    test::ManualClock clock;
    test::FakePasteboard board;
    test::FakeWorkspace workspace;
    test::FakeKeyStore keyStore;
    test::MemoryDefaults standard, demo;
    test::FakeOwnerAuth auth;
    std::unique_ptr<AppModel> app;
};

} // namespace mulvo::bench
