#include "engine/RuleTable.h"

namespace mulvo {

RuleTable::RuleTable(std::vector<SecretRule> rules) : owned_(std::move(rules)) {}

RuleTable::RuleTable(const RulePack::Rules& rules, std::shared_ptr<const void> keep)
    : packed_(rules),
      keep_(std::move(keep)) {}

RulePack::Rule RuleTable::operator[](std::size_t number) const {
    if (packed_) return (*packed_)[number];
    const SecretRule& rule = owned_[number];
    return {rule.id, rule.kind, rule.regex, rule.group, rule.minEntropy};
}

void RuleTable::forEachFurtherList(std::size_t number,
                                   CallableRef<void(std::span<const std::string_view>)> onList) const {
    if (packed_) return packed_->forEachFurtherList(number, onList);
    std::vector<std::string_view> words;
    for (const std::vector<std::string>& list : owned_[number].alsoKeywords) {
        words.assign(list.begin(), list.end());
        onList(words);
    }
}

const std::vector<SecretRule>& RuleTable::all() const {
    // A pack opens only once its per-rule records check out; its full form is
    // read here, and one that does not hold together gives no rules.
    if (packed_) std::call_once(decoded_, [this] { owned_ = packed_->decode().value_or(std::vector<SecretRule>{}); });
    return owned_;
}

} // namespace mulvo
