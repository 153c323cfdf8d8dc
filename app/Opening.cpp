#include "app/Opening.h"

#include <QPointer>

#include "app/UIState.h"
#include "app/Version.h"
#include "platform/FileViewer.h"
#include "platform/LogSink.h"
#include "platform/Opener.h"

namespace mulvo::Opening {
namespace {

// The answer of a request to another program: when nothing opened, `message`
// stays up long enough to read. The answer may come after the window's state
// is gone.
std::function<void(bool)> sayUnlessOpened(UIState& ui, std::string logLine, std::string message) {
    return [ui = QPointer<UIState>(&ui), logLine = std::move(logLine), message = std::move(message)](bool opened) {
        if (opened || !ui) return;
        Log::appError(logLine);
        ui->say(message, UIState::readingTime);
    };
}

void webPage(Opener* opener, const std::string& url, std::function<void(bool)> answer) {
    if (!opener) return answer(false);
    opener->openUrl(url, std::move(answer));
}

} // namespace

std::string noBrowser() { return std::string("No web browser opened. Help is at ") + helpAddress(); }

std::string noBrowserFor(const std::string& url) { return "No web browser opened. The page is at " + url; }

std::string noFileManager(const std::filesystem::path& folder) {
    return "No file manager opened. It is in " + folder.string();
}

void help(Opener* opener, UIState& ui) {
    webPage(opener, helpAddress(), sayUnlessOpened(ui, "Couldn't open the help page", noBrowser()));
}

void keyPage(Opener* opener, const std::string& url, UIState& ui) {
    webPage(opener, url, sayUnlessOpened(ui, "Couldn't open the page where keys are changed", noBrowserFor(url)));
}

void showInFiles(FileViewer& files, const std::filesystem::path& file, UIState& ui) {
    files.showItem(file, sayUnlessOpened(ui, "Couldn't open a file manager", noFileManager(file.parent_path())));
}

} // namespace mulvo::Opening
