/*
 * Wraps BoundedFile's three ways of reading a file under a byte cap and turns each failed result
 * into an exception. A non-regular or oversized file raises Refused, and a missing or unreadable
 * one raises std::system_error with the saved error code.
 */
#include "shellguard/WholeFile.h"

#include <system_error>

namespace mulvo::WholeFile {

namespace {

[[noreturn]] void fail(BoundedFile::Failure failure, int error, std::size_t cap) {
    switch (failure) {
    case BoundedFile::Failure::notRegular: throw Refused("isn't a regular file");
    case BoundedFile::Failure::tooLarge:
        // The cap is shown in whole mebibytes by shifting it down 20 bits, so historyCap shows as
        // 256 and textCap as 4.
        throw Refused("is larger than " + std::to_string(cap >> 20) + " MB, more than Mulvo reads");
    case BoundedFile::Failure::missing:
    case BoundedFile::Failure::unreadable: break;
    }
    throw std::system_error(error, std::generic_category());
}

} // namespace

std::string read(const std::filesystem::path& file, std::size_t cap) {
    BoundedFile::Contents contents = BoundedFile::read(file, cap);
    if (!contents) fail(*contents.failure, contents.error, cap);
    return std::move(contents.bytes);
}

BoundedFile::Mapping readOnce(const std::filesystem::path& file, std::size_t cap) {
    BoundedFile::Mapping copy = BoundedFile::copy(file, cap);
    if (!copy) fail(*copy.failure, copy.error, cap);
    return copy;
}

void readInPieces(const std::filesystem::path& file, std::size_t cap, const BoundedFile::Take& take) {
    // Small enough to stay in a core's cache between the read and the pass.
    constexpr std::size_t piece = std::size_t{256} << 10;
    // Each 256 KiB piece goes to take before the next one is read.
    const BoundedFile::Contents read = BoundedFile::readInPieces(file, cap, piece, take);
    if (!read) fail(*read.failure, read.error, cap);
}

} // namespace mulvo::WholeFile
