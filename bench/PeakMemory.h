#pragma once
// The process's peak resident size, from a chosen moment on.
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace mulvo::bench {

// Starts a new high-water mark from what is resident now (Linux 4.0 and later).
// The heap that earlier cases freed is handed back first: kept, it would count
// in this case's peak.
inline void resetPeak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + field.size(), nullptr) / 1024.0;
    return 0;
}

// VmHWM: the most resident since the start or the last resetPeak().
inline double peakMegabytes() { return statusMegabytes("VmHWM:"); }
inline double residentMegabytes() { return statusMegabytes("VmRSS:"); }

} // namespace mulvo::bench
