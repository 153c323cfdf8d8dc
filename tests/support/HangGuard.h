#pragma once
#include <unistd.h>

namespace mulvo::test {

// Ends the test program when the scope lasts longer than `seconds`, so that a
// read that blocks for ever fails the suite instead of stalling it.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

} // namespace mulvo::test
