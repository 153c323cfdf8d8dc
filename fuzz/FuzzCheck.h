#pragma once
#include <cstdlib>

namespace mulvo::fuzz {

// A broken invariant is a crash to libFuzzer.
inline void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace mulvo::fuzz
