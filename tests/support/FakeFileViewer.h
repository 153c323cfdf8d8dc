#pragma once
#include <filesystem>
#include <vector>

#include "platform/FileViewer.h"

namespace mulvo::test {

// Records the files it is asked to show, and answers at once as told.
class FakeFileViewer final : public FileViewer {
public:
    void showItem(const std::filesystem::path& file, std::function<void(bool shown)> answer) override {
        shown.push_back(file);
        if (answer) answer(running);
    }
    // Whether a file manager takes the request.
    bool running = true;
    std::vector<std::filesystem::path> shown;
};

} // namespace mulvo::test
