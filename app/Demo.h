#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace mulvo {

class ClipLog;
class KeyBook;

// Sample copies for demo mode, so that every page has something to show.
namespace Demo {

// Adds seventeen sample clips to `log` (newest on top) and two keys to `keys`,
// timed around `now` on the local calendar. Saves neither store.
void fill(ClipLog& log, KeyBook& keys, WallTime now);

// Base64 in the URL-safe alphabet without padding, as in JSON Web Tokens.
std::string b64(std::string_view text);

} // namespace Demo

// A private folder (mode 0700) for the demo's throw-away files under `temp`,
// removed with everything in it when the folder object goes.
class DemoFolder {
public:
    // An empty path when the folder could not be made.
    explicit DemoFolder(const std::filesystem::path& temp);
    ~DemoFolder();
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace mulvo
