#pragma once
#include <memory>

#include "app/AppModel.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "ui/kit/AppIcons.h"

namespace mulvo::gallery {

// The model the sheets show, built as the tests build it: over the test fakes,
// its files and desktop entries in a temporary folder, its clock standing
// still. One for the run, made at the first sheet that asks.
struct GalleryModel {
    // Desktop-file id of the one app with an icon.
    static constexpr const char* appID = "org.example.Notes";

    static GalleryModel& get();

    test::TempFolder folder;
    test::ManualClock clock;
    test::FakePasteboard board;
    test::FakeWorkspace workspace;
    test::FakeKeyStore keyStore;
    test::MemoryDefaults standard, demo;
    test::FakeOwnerAuth auth;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<kit::AppIcons> icons;

private:
    GalleryModel();
};

} // namespace mulvo::gallery
