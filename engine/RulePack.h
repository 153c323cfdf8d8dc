#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SecretRule.h"

// The rule set in a compact binary form, written at build time beside the rule
// file it came from. Reading it skips parsing the JSON, which was most of
// mulvo-check's start. The JSON stays the source: a pack whose recorded size
// and fingerprint differ from the JSON beside it is stale and not used.
namespace mulvo::RulePack {

// The pack of `rules`, decoded from `json`.
std::string encode(const std::vector<SecretRule>& rules, std::string_view json);

// The rules of `pack` if it was made from exactly `json` by this format, else
// nothing (stale, truncated, another version, or not a pack at all).
std::optional<std::vector<SecretRule>> decode(std::string_view pack, std::string_view json);

// A fast 64-bit digest of `bytes` to tell a stale pack. Not cryptographic: the
// pack is as trusted as the rule file, from the same folder.
std::uint64_t fingerprint(std::string_view bytes);

} // namespace mulvo::RulePack
