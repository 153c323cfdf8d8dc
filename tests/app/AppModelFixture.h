#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/AppModel.h"
#include "store/ClipLog.h"
#include "support/FakeServices.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "watch/Preferences.h"
#include "support/Paths.h"

namespace mulvo::test {

// A model over fakes, with the real rule set, its data folder and temp folder
// inside a temporary folder.
class AppModelTest : public testing::Test, protected FakeServices {
protected:
    AppModel& build(AppModel::Environment environment = {},
                    std::filesystem::path resources = mulvo::test::sourcePath("resources")) {
        models.push_back(makeModel(folder.path(), std::move(resources), std::move(environment)));
        return *models.back();
    }
    std::filesystem::path dataFolder() const { return folder.path() / "data" / "Mulvo"; }

    TempFolder folder;
    LogCapture logs;
    std::vector<std::unique_ptr<AppModel>> models;
};

} // namespace mulvo::test
