#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/AppModel.h"
#include "store/ClipLog.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "watch/Preferences.h"

namespace mulvo::test {

// A model over fakes, with the real rule set, its data folder and temp folder
// inside a temporary folder.
class AppModelTest : public testing::Test {
protected:
    AppModel& build(AppModel::Environment environment = {},
                    std::filesystem::path resources = MULVO_SOURCE_DIR "/resources") {
        environment.emplace("TMPDIR", (folder.path() / "tmp").string());
        std::filesystem::create_directories(folder.path() / "tmp");
        models.push_back(std::make_unique<AppModel>(
            AppModel::Services{board, workspace, clock, clock, keyStore, standard, demoSuite, auth},
            AppModel::Places{std::move(resources), folder.path() / "bin" / "mulvo-check", dataFolder()},
            std::move(environment)));
        return *models.back();
    }
    std::filesystem::path dataFolder() const { return folder.path() / "data" / "Mulvo"; }

    TempFolder folder;
    LogCapture logs;
    ManualClock clock;
    FakePasteboard board;
    FakeWorkspace workspace;
    FakeKeyStore keyStore;
    MemoryDefaults standard;
    MemoryDefaults demoSuite;
    FakeOwnerAuth auth;
    std::vector<std::unique_ptr<AppModel>> models;
};

} // namespace mulvo::test
