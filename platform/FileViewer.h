#pragma once
#include <filesystem>
#include <functional>

namespace mulvo {

// Shows files in the user's file manager.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    // Opens the file manager on the folder of `file` with the file selected.
    // Asynchronous: `answer` runs later on the main thread, with false when no
    // file manager took the request.
    virtual void showItem(const std::filesystem::path& file, std::function<void(bool shown)> answer) = 0;
};

} // namespace mulvo
