#pragma once
#include <filesystem>
#include <string>

namespace mulvo {

class FileViewer;
class Opener;
class UIState;

// What the program opens in other programs, and what it says when nothing
// opened: a missing browser or file manager is told, not passed over.
namespace Opening {

// Opens the help page in the browser; `opener` is null when web pages cannot
// be opened at all.
void help(Opener* opener, UIState& ui);
// Opens a provider's page where keys are changed, as `help` opens its page.
void keyPage(Opener* opener, const std::string& url, UIState& ui);
// Shows `file` in the file manager.
void showInFiles(FileViewer& files, const std::filesystem::path& file, UIState& ui);

// "No web browser opened. Help is at …"
std::string noBrowser();
// "No web browser opened. The page is at …"
std::string noBrowserFor(const std::string& url);
// "No file manager opened. It is in …"
std::string noFileManager(const std::filesystem::path& folder);

} // namespace Opening
} // namespace mulvo
