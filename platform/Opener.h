#pragma once
#include <string_view>

namespace mulvo {

// Opens web pages in the user's browser.
class Opener {
public:
    virtual ~Opener() = default;
    // Starts the browser on an http or https address; false when the address is
    // refused or nothing could be started.
    virtual bool openUrl(std::string_view url) = 0;
};

} // namespace mulvo
