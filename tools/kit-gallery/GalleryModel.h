#pragma once
#include <memory>

#include "app/AppModel.h"
#include "support/FakeServices.h"
#include "support/TempFolder.h"
#include "ui/kit/AppIcons.h"

namespace mulvo::gallery {

// The model the sheets show, built as the tests build it: over the test fakes,
// its files and desktop entries in a temporary folder, its clock standing
// still. One for the run, made at the first sheet that asks.
struct GalleryModel : test::FakeServices {
    // Desktop-file id of the one app with an icon.
    static constexpr const char* appID = "org.example.Notes";

    static GalleryModel& get();

    test::TempFolder folder;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<kit::AppIcons> icons;

private:
    GalleryModel();
};

} // namespace mulvo::gallery
