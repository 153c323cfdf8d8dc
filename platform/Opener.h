#pragma once
#include <functional>
#include <string_view>

namespace mulvo {

// Opens web pages in the user's browser.
class Opener {
public:
    virtual ~Opener() = default;
    // Starts the browser on an http or https address. Asynchronous: `answer`
    // runs later on the main thread, with false when the address is refused,
    // nothing could be started, or what was started found no browser.
    virtual void openUrl(std::string_view url, std::function<void(bool opened)> answer) = 0;
};

} // namespace mulvo
