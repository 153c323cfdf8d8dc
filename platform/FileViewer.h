#pragma once
#include <filesystem>

namespace mulvo {

// Shows files in the user's file manager.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    // Opens the file manager on the folder of `file` with the file selected.
    // Asynchronous; nothing is reported when no file manager answers.
    virtual void showItem(const std::filesystem::path& file) = 0;
};

} // namespace mulvo
