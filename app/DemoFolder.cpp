#include <cstdlib>

#include "app/Demo.h"

namespace mulvo {

DemoFolder::DemoFolder(const std::filesystem::path& temp) {
    std::string pattern = (temp / "mulvo-demo-XXXXXX").string();
    // mkdtemp picks an unpredictable name and makes the folder 0700.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

DemoFolder::~DemoFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace mulvo
