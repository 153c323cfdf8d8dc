#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/Opener.h"

namespace mulvo::test {

// Records the addresses it is asked to open and answers as told.
class FakeOpener final : public Opener {
public:
    bool openUrl(std::string_view url) override {
        opened.emplace_back(url);
        return answer;
    }
    bool answer = true;
    std::vector<std::string> opened;
};

} // namespace mulvo::test
