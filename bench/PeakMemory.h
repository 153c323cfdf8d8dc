#pragma once
// The process's peak resident size, from a chosen moment on.
#include <cstdlib>
#include <fstream>
#include <string>

namespace mulvo::bench {

// Starts a new high-water mark from what is resident now (Linux 4.0 and later).
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// VmHWM: the most resident since the start or the last resetPeak().
inline double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

} // namespace mulvo::bench
