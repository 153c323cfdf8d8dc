#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppModelFixture.h"
#include "support/TempFolder.h"
#include "ui/kit/KitResources.h"

namespace mulvo::test {

// A model over fakes on a desktop of its own: the user's data folder holds no
// entries; the system's holds Slack, Firefox, an app outside the known table
// and a link entry.
class CarefulAppsTest : public AppModelTest {
protected:
    static void SetUpTestSuite() { useStagedKitResources(); }

    std::filesystem::path userApps() const { return folder.path() / "home-data" / "applications"; }
    std::filesystem::path systemApps() const { return folder.path() / "share" / "applications"; }

    void SetUp() override {
        std::filesystem::create_directories(userApps());
        std::filesystem::create_directories(systemApps());
        entry("slack", "Application", "Slack");
        entry("firefox", "Application", "Firefox");
        entry("org.example.Notes", "Application", "Notes");
        entry("link", "Link", "A web page");
    }

    void entry(const std::string& id, const std::string& type, const std::string& name) {
        std::ofstream(systemApps() / (id + ".desktop"))
            << "[Desktop Entry]\nType=" << type << "\nName=" << name << "\nExec=" << id << "\n";
    }
    std::filesystem::path file(const std::string& id) const { return systemApps() / (id + ".desktop"); }

    ScopedEnv dataHome{"XDG_DATA_HOME", (folder.path() / "home-data").string()};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", (folder.path() / "share").string()};
};

} // namespace mulvo::test
