#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Opener.h"

namespace mulvo::test {

// Records the addresses it is asked to open, and answers at once as told.
class FakeOpener final : public Opener {
public:
    void openUrl(std::string_view url, std::function<void(bool opened)> done) override {
        opened.emplace_back(url);
        if (done) done(answer);
    }
    // Whether a browser opens the page.
    bool answer = true;
    std::vector<std::string> opened;
};

} // namespace mulvo::test
