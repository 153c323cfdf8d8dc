#pragma once
#include "platform/FileViewer.h"

namespace mulvo {

// Asks the desktop's file manager over the session bus
// (org.freedesktop.FileManager1.ShowItems) to show a file. The bus starts the
// file manager, so it never inherits this process's network seal. The call is
// not waited for: its answer comes back on the event loop.
class FileManagerViewer final : public FileViewer {
public:
    void showItem(const std::filesystem::path& file, std::function<void(bool shown)> answer) override;
};

} // namespace mulvo
