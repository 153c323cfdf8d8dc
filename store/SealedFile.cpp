#include "store/SealedFile.h"

#include <exception>
#include <system_error>

#include "platform/linux/AtomicFile.h"

namespace mulvo::SealedFile {

bool mayReplace(const std::filesystem::path& file, StorePolicy policy) {
    return policy == StorePolicy::replaceExisting || !AtomicFile::mayExist(file);
}

Saved save(const std::filesystem::path& file, const SealKey& key, const std::function<std::string()>& plaintext) {
    std::string box;
    try {
        box = SealedBox::seal(plaintext(), key);
    } catch (const std::exception&) {
        return Saved::notSealed;
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    return AtomicFile::write(file, box, 0600) ? Saved::yes : Saved::notWritten;
}

} // namespace mulvo::SealedFile
