#include "link/cliplog/RecordedProtocol.h"

#include <cstring>

namespace mulvo::RecordedProtocol {
namespace {

constexpr std::uint8_t convertSelectionOpcode = 24;
constexpr std::size_t convertSelectionSize = 24;
constexpr std::size_t eventSize = 32;

template <class Int>
Int field(std::span<const std::uint8_t> bytes, std::size_t offset, bool swapped) {
    Int value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    if (!swapped) return value;
    if constexpr (sizeof(Int) == 2)
        return __builtin_bswap16(value);
    else
        return __builtin_bswap32(value);
}

// The size of the request at the front of `data`, or 0 when it is cut short.
// A length of 0 marks a big request, whose length follows in 32 bits.
std::size_t requestSize(std::span<const std::uint8_t> data, bool swapped) {
    if (data.size() < 4) return 0;
    std::size_t units = field<std::uint16_t>(data, 2, swapped);
    if (units == 0) {
        if (data.size() < 8) return 0;
        units = field<std::uint32_t>(data, 4, swapped);
    }
    const std::size_t size = units * 4;
    return size >= 4 && size <= data.size() ? size : 0;
}

} // namespace

std::vector<SelectionRequest> selectionRequests(std::span<const std::uint8_t> data, bool swapped) {
    std::vector<SelectionRequest> found;
    while (const std::size_t size = requestSize(data, swapped)) {
        if (data[0] == convertSelectionOpcode && size >= convertSelectionSize)
            found.push_back({field<std::uint32_t>(data, 4, swapped), field<std::uint32_t>(data, 8, swapped),
                             field<std::uint32_t>(data, 12, swapped)});
        data = data.subspan(size);
    }
    return found;
}

std::vector<OwnerChange> ownerChanges(std::span<const std::uint8_t> data, std::uint8_t notifyCode, bool swapped) {
    std::vector<OwnerChange> found;
    for (; data.size() >= eventSize; data = data.subspan(eventSize)) {
        // A sent event carries the code with its top bit set, so it never matches.
        if (data[0] != notifyCode) continue;
        found.push_back({data[1], field<std::uint32_t>(data, 4, swapped), field<std::uint32_t>(data, 8, swapped),
                         field<std::uint32_t>(data, 12, swapped), field<std::uint32_t>(data, 16, swapped)});
    }
    return found;
}

} // namespace mulvo::RecordedProtocol
