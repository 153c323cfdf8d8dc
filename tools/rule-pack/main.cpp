// Writes the compact form of a rule file beside it at build time:
//   mulvo-rule-pack RULES.json OUT.pack
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/RulePack.h"
#include "engine/SecretScanner.h"
#include "platform/linux/BoundedFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mulvo-rule-pack RULES.json OUT.pack\n");
        return 2;
    }
    const std::filesystem::path in = argv[1], out = argv[2];
    try {
        const mulvo::BoundedFile::Contents json = mulvo::BoundedFile::read(in, mulvo::SecretScanner::maxRuleFileBytes);
        if (!json) throw std::runtime_error(in.string() + ": " + json.problem());
        const std::string pack = mulvo::RulePack::encode(mulvo::SecretScanner::parseRules(json.bytes), json.bytes);
        // Written aside and renamed, so a reader never meets half a pack.
        std::filesystem::path partial = out;
        partial += ".partial";
        {
            std::ofstream file(partial, std::ios::binary | std::ios::trunc);
            file.write(pack.data(), static_cast<std::streamsize>(pack.size()));
            file.close();
            if (!file) throw std::runtime_error(partial.string() + ": can't write");
        }
        std::filesystem::rename(partial, out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mulvo-rule-pack: %s\n", error.what());
        return 1;
    }
    return 0;
}
