#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Builtins.h"
#include "engine/KeywordAutomaton.h"
#include "engine/MadeOnUse.h"
#include "engine/Markers.h"
#include "engine/MatchStarts.h"
#include "engine/Pattern.h"
#include "engine/RuleTable.h"
#include "engine/SecretMatch.h"
#include "engine/SecretRule.h"

namespace mulvo {

class Found;

// Thrown when rules.json cannot be read or decoded; no partial rule set is ever built.
class RuleFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The loaded rule set with its keyword automaton and lazily compiled patterns.
//
// Texts handed to scan() must be valid UTF-8; every position in a result is a
// UTF-8 byte offset into the text that was passed in. (A text that is not valid
// UTF-8 is scanned with each byte of its bad sequences read as '?', and values
// are taken from that reading.) A scanner may be shared by several threads
// scanning at once.
class SecretScanner {
public:
    static constexpr std::size_t maxScanBytes = 262144;
    // The shipped rules take about 135 KB; a hundred times as many still fit.
    // Anything larger is not a rule file, and the checker reads it on every command.
    static constexpr std::size_t maxRuleFileBytes = std::size_t{16} << 20;
    static constexpr std::ptrdiff_t noLimit = std::numeric_limits<std::ptrdiff_t>::max();

    explicit SecretScanner(std::vector<SecretRule> rules);
    ~SecretScanner();
    SecretScanner(const SecretScanner&) = delete;
    SecretScanner& operator=(const SecretScanner&) = delete;

    // Reads and decodes a rules.json file; throws RuleFileError.
    static std::unique_ptr<SecretScanner> load(const std::filesystem::path& file);
    // Decodes the contents of a rules.json file; throws RuleFileError.
    static std::vector<SecretRule> parseRules(std::string_view json);
    // A scanner reading the rules of `pack` in place, if it was made from
    // exactly `json` and holds together (see RulePack); else null. `keep` holds
    // the pack's bytes.
    static std::unique_ptr<SecretScanner> fromPack(std::string_view pack, std::string_view json,
                                                   std::shared_ptr<const void> keep);
    static std::unique_ptr<SecretScanner> fromPack(std::string_view pack, RulePack::Origin json,
                                                   std::shared_ptr<const void> keep);

    std::vector<SecretMatch> scan(std::string_view text, std::ptrdiff_t limit = noLimit) const;
    std::optional<SecretMatch> firstSecret(std::string_view text) const;

    // Shannon entropy in bits per UTF-8 byte.
    static double entropy(std::string_view s);
    // The longest prefix of at most maxScanBytes bytes that ends between two characters.
    static std::string_view capped(std::string_view text);
    // The masked form shown in place of a secret.
    static std::string mask(std::string_view secret);
    static const std::vector<std::string>& knownPrefixes();

    const std::vector<SecretRule>& rules() const { return rules_.all(); }
    const KeywordAutomaton& automaton() const { return automaton_; }

private:
    SecretScanner(RulePack::Pack pack, std::shared_ptr<const void> keep);
    // What both ways of loading derive from the rules and their automaton.
    void prepare();
    // A scan; texts decoded from base64 in it are scanned too when `decoded` is set.
    std::vector<SecretMatch> scanText(std::string_view text, std::ptrdiff_t limit, bool decoded) const;
    // Base64 values whose decoded text holds a secret, on their encoded spans.
    void addEncoded(const std::vector<Builtins::EncodedText>& texts, Found& found) const;
    // Phase 1 for one marked rule. `keywordEnds`: where its keywords end in an
    // ASCII text, when the walk looked for them.
    void runRule(std::size_t ruleNumber, std::string_view cut, const std::vector<std::size_t>* keywordEnds,
                 Found& found) const;
    // How far before a keyword's end the rule's matches can start in an ASCII
    // text (see MatchStarts::keywordReach), worked out once; none without proof.
    // For a regex with a leading run, where the matches of its rest start.
    struct KeywordReach {
        std::size_t reach = 0;
        bool ofRest = false;
    };
    std::optional<KeywordReach> keywordReach(std::size_t ruleNumber) const;
    // Whether the walk that set flags found one keyword of each of the rule's further lists.
    bool furtherKeywordsHeld(std::size_t ruleNumber, const std::vector<bool>& flags) const;

    RuleTable rules_;
    KeywordAutomaton automaton_;
    // A rule's pattern and where its matches can start, both over its regex.
    struct RuleSearch {
        explicit RuleSearch(std::string_view regex) : pattern(regex), starts(regex) {}
        LazyPattern pattern;
        MatchStarts starts;
    };
    MadeOnUse<RuleSearch> searches_; // by rule number
    // By rule number: 0 not worked out yet, 1 no keyword reach, else 2 + 2 * the
    // reach, plus 1 when it is the rest's.
    std::unique_ptr<std::atomic<std::uint32_t>[]> keywordReach_;
    // The markers the keyword walk finds (all, unless the rules use up the byte classes).
    MarkerBits findableMarkers_ = 0;
    // The walk's numbers of the rules' further keyword lists, rule after rule;
    // those of rule n start at furtherFrom_[n] and end where rule n + 1's start.
    std::vector<std::int32_t> further_;
    std::vector<std::uint32_t> furtherFrom_;
    std::size_t flagCount_ = 0; // rules, markers and further lists
};

} // namespace mulvo
