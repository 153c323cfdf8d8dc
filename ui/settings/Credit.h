#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace mulvo::settings {

// One open work the program carries, thanked in the acknowledgements.
struct Credit {
    std::string name;
    std::string by;
    std::string licence; // its short name, for the chip
    std::string file;    // Licences/<file>.txt in the resources

    static constexpr const char* missing = "The licence text is missing from this copy of Mulvo.";

    struct Group {
        std::string title;
        std::vector<Credit> credits;
    };

    const std::string& id() const { return file; }
    // The licence, read afresh from `resources` on each call; the missing
    // sentence when the file is absent, unreadable or not UTF-8.
    std::string text(const std::filesystem::path& resources) const;

    // The credits in the order the sheet shows them; made once.
    static const std::vector<Group>& groups();
};

} // namespace mulvo::settings
