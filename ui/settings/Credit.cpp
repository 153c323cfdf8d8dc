#include "ui/settings/Credit.h"

#include "base/Unicode.h"
#include "platform/linux/BoundedFile.h"

namespace mulvo::settings {

std::string Credit::text(const std::filesystem::path& resources) const {
    // Far above any licence; a file that size is not one.
    constexpr std::size_t cap = 4 * BoundedFile::mebibyte;
    if (resources.empty()) return missing;
    BoundedFile::Contents contents = BoundedFile::read(resources / "Licences" / (file + ".txt"), cap);
    if (!contents || !Unicode::isValidUTF8(contents.bytes)) return missing;
    return std::move(contents.bytes);
}

const std::vector<Credit::Group>& Credit::groups() {
    static const std::vector<Group> all{
        {"Secret patterns",
         {{"gitleaks rules", "Zachary Rice and contributors", "MIT", "gitleaks"},
          {"Nosey Parker rules", "Praetorian", "Apache 2.0", "noseyparker"}}},
        // This build links no update framework; the icon set that stands in
        // for the platform's symbols takes its place among the works carried.
        {"Icons", {{"Phosphor Icons", "Phosphor Icons", "MIT", "phosphor-icons"}}},
        {"Typefaces",
         {{"Fraunces", "Undercase Type", "OFL 1.1", "fraunces"},
          {"DM Sans", "Colophon Foundry", "OFL 1.1", "dm-sans"}}},
    };
    return all;
}

} // namespace mulvo::settings
