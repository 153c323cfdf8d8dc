// Scans the texts bench_detection.py sends and answers with the findings, so
// that the measure runs the engine itself, in one process for the whole corpus.
//   detection_runner RULES.json
// Input: for each text, its length in bytes, a line feed and the bytes.
// Output: one line per text: "start end rule" for each finding, separated by tabs.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "engine/SecretScanner.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: detection_runner RULES.json\n";
        return 2;
    }
    std::unique_ptr<mulvo::SecretScanner> scanner;
    try {
        scanner = mulvo::SecretScanner::load(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "detection_runner: " << error.what() << "\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    std::string header;
    std::string text;
    while (std::getline(std::cin, header)) {
        text.resize(std::stoul(header));
        if (!std::cin.read(text.data(), static_cast<std::streamsize>(text.size()))) return 2;
        std::string line;
        for (const mulvo::SecretMatch& match : scanner->scan(text)) {
            if (!line.empty()) line += '\t';
            line += std::to_string(match.range.start) + ' ' + std::to_string(match.range.end) + ' ' + match.ruleID;
        }
        std::cout << line << '\n';
    }
    std::cout.flush();
    return 0;
}
