#pragma once
#include <filesystem>
#include <vector>

#include "platform/FileViewer.h"

namespace mulvo::test {

// Records the files it is asked to show.
class FakeFileViewer final : public FileViewer {
public:
    void showItem(const std::filesystem::path& file) override { shown.push_back(file); }
    std::vector<std::filesystem::path> shown;
};

} // namespace mulvo::test
