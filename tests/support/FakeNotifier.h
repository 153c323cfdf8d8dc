#pragma once
#include <string>
#include <vector>

#include "platform/Notifier.h"

namespace mulvo::test {

// A notification service that shows what it is sent while `running`, and
// answers at once.
class FakeNotifier final : public Notifier {
public:
    void notify(const std::string& text, Seconds, std::function<void(bool shown)> answer) override {
        if (running) shown.push_back(text);
        if (answer) answer(running);
    }

    bool running = true;
    std::vector<std::string> shown;
};

} // namespace mulvo::test
