#include "shellguard/WholeFile.h"

#include <system_error>

#include "platform/linux/BoundedFile.h"

namespace mulvo::WholeFile {

std::string read(const std::filesystem::path& file, std::size_t cap) {
    BoundedFile::Contents contents = BoundedFile::read(file, cap);
    if (contents) return std::move(contents.bytes);
    switch (*contents.failure) {
    case BoundedFile::Failure::notRegular: throw Refused("isn't a regular file");
    case BoundedFile::Failure::tooLarge:
        throw Refused("is larger than " + std::to_string(cap >> 20) + " MB, more than Mulvo reads");
    case BoundedFile::Failure::missing:
    case BoundedFile::Failure::unreadable: break;
    }
    throw std::system_error(contents.error, std::generic_category());
}

} // namespace mulvo::WholeFile
