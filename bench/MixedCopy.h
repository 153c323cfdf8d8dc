#pragma once
// The mixed copy the scan benchmarks time: code, log lines, JSON and prose
// with a made-up key in about one block of forty, cut at a character's end.
#include <string>

#include "bench/CommandGenerator.h"

namespace mulvo::bench {

inline std::string mixedCopy(std::size_t bytes) {
    Generator generator(11);
    std::string text;
    while (text.size() < bytes) {
        text += generator.mixedBlock();
        if (generator.below(40) == 0) text += "API_KEY=\"" + generator.fakeSecret() + "\"\n";
    }
    text.resize(bytes);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80)) text.pop_back();
    return text;
}

} // namespace mulvo::bench
