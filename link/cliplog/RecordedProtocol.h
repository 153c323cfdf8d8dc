#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace mulvo {

// The protocol elements of one RECORD reply (recorded without element
// headers). Requests come in their client's byte order; `swapped` says that
// order is not ours.
namespace RecordedProtocol {

// A ConvertSelection request: someone asks the selection's owner for data.
struct SelectionRequest {
    std::uint32_t requestor = 0;
    std::uint32_t selection = 0;
    std::uint32_t target = 0;
    bool operator==(const SelectionRequest&) const = default;
};

// An XFixes selection notify as delivered to a client.
struct OwnerChange {
    std::uint8_t subtype = 0;
    std::uint32_t window = 0;
    std::uint32_t owner = 0;
    std::uint32_t selection = 0;
    std::uint32_t timestamp = 0;
    bool operator==(const OwnerChange&) const = default;
};

// The ConvertSelection requests among the requests of `data`, in order. A
// request cut short ends the list.
std::vector<SelectionRequest> selectionRequests(std::span<const std::uint8_t> data, bool swapped);

// The events of `data` whose code is `notifyCode`. Events a client sent with
// SendEvent are left out: only the server's own notices count.
std::vector<OwnerChange> ownerChanges(std::span<const std::uint8_t> data, std::uint8_t notifyCode, bool swapped);

} // namespace RecordedProtocol
} // namespace mulvo
