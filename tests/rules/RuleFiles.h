#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The shipped rule file and its examples, as the rule-set tests read them.
namespace mulvo::rulefiles {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The staged copy when the build made one, else the source.
inline std::filesystem::path rulesFile() {
    const std::filesystem::path staged = MULVO_STAGE_DIR "/share/mulvo/rules.json";
    return std::filesystem::exists(staged) ? staged : MULVO_SOURCE_DIR "/resources/rules.json";
}

} // namespace mulvo::rulefiles
