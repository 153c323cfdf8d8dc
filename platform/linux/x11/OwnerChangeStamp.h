#pragma once
#include <cstdint>

namespace mulvo {

// Names one owner change of CLIPBOARD the same way for every X client that
// hears of it: the server time of the change, then the new owner window (XIDs
// have 29 bits). The selection's own timestamp cannot serve: a rewrite of the
// clipboard may carry the same one as the copy it replaces.
namespace OwnerChangeStamp {
inline constexpr int windowBits = 29;

constexpr std::uint64_t of(std::uint32_t serverTime, std::uint32_t owner) {
    return (std::uint64_t{serverTime} << windowBits) + (owner & ((std::uint32_t{1} << windowBits) - 1));
}
constexpr std::uint32_t serverTime(std::uint64_t stamp) { return static_cast<std::uint32_t>(stamp >> windowBits); }
constexpr std::uint32_t owner(std::uint64_t stamp) {
    return static_cast<std::uint32_t>(stamp & ((std::uint64_t{1} << windowBits) - 1));
}
} // namespace OwnerChangeStamp

} // namespace mulvo
