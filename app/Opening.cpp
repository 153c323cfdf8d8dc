#include "app/Opening.h"

#include <QPointer>

#include "app/UIState.h"
#include "app/Version.h"
#include "platform/FileViewer.h"
#include "platform/LogSink.h"
#include "platform/Opener.h"

namespace mulvo::Opening {

std::string noBrowser() { return std::string("No web browser opened. Help is at ") + helpAddress(); }

std::string noFileManager(const std::filesystem::path& folder) {
    return "No file manager opened. It is in " + folder.string();
}

void help(Opener* opener, UIState& ui) {
    if (opener && opener->openUrl(helpAddress())) return;
    Log::appError("Couldn't open the help page");
    ui.say(noBrowser(), UIState::readingTime);
}

void showInFiles(FileViewer& files, const std::filesystem::path& file, UIState& ui) {
    files.showItem(file, [ui = QPointer<UIState>(&ui), folder = file.parent_path()](bool shown) {
        if (shown || !ui) return;
        Log::appError("Couldn't open a file manager");
        ui->say(noFileManager(folder), UIState::readingTime);
    });
}

} // namespace mulvo::Opening
