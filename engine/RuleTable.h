#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/CallableRef.h"
#include "engine/RulePack.h"
#include "engine/SecretRule.h"

namespace mulvo {

// A scanner's rules: decoded from JSON and owned, or read in place from a pack,
// whose bytes it keeps alive. A scan sees the same views either way; the full
// rules of a pack are copied out only when asked for.
class RuleTable {
public:
    explicit RuleTable(std::vector<SecretRule> rules);
    // `keep` holds the bytes `rules` reads.
    RuleTable(const RulePack::Rules& rules, std::shared_ptr<const void> keep);
    RuleTable(const RuleTable&) = delete;
    RuleTable& operator=(const RuleTable&) = delete;

    std::size_t size() const { return packed_ ? packed_->size() : owned_.size(); }
    RulePack::Rule operator[](std::size_t number) const;
    void forEachFurtherList(std::size_t number, CallableRef<void(std::span<const std::string_view>)> onList) const;
    const std::vector<SecretRule>& all() const;

private:
    mutable std::vector<SecretRule> owned_;
    std::optional<RulePack::Rules> packed_;
    std::shared_ptr<const void> keep_;
    mutable std::once_flag decoded_;
};

} // namespace mulvo
