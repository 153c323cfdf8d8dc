#include <algorithm>
#include <array>
#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "base/Unicode.h"
#include "engine/JsonText.h"
#include "engine/RulePack.h"
#include "engine/SecretScanner.h"
#include "platform/linux/BoundedFile.h"

namespace mulvo {

namespace {

using Value = rapidjson::Value;

[[noreturn]] void fail(const std::string& message) { throw RuleFileError(message); }

// Where in the file a message is about: a rule, or the whole file. Spelled out
// only when a message is made, so a good file costs no strings for it.
struct Where {
    static constexpr std::size_t wholeFile = std::numeric_limits<std::size_t>::max();
    std::size_t rule = wholeFile;

    std::string operator+(const std::string& message) const {
        return rule == wholeFile ? message : "rule " + std::to_string(rule) + ": " + message;
    }
};

std::string_view text(const Value& value) { return {value.GetString(), value.GetStringLength()}; }

// Decodes one rule object, key by key; `where` names the rule in messages.
class RuleReader {
public:
    explicit RuleReader(std::size_t index) : where_{index} {}

    SecretRule read(const Value& element) {
        if (!element.IsObject()) fail(where_ + "is not an object");
        for (const auto& field : element.GetObject()) {
            const std::string_view key = text(field.name);
            const Value& value = field.value;
            if (key == "id")
                rule_.id = string(value, key, seen_.id);
            else if (key == "kind")
                rule_.kind = string(value, key, seen_.kind);
            else if (key == "regex")
                rule_.regex = string(value, key, seen_.regex);
            else if (key == "keywords")
                rule_.keywords = keywords(value);
            else if (key == "alsoKeywords")
                rule_.alsoKeywords = alsoKeywords(value);
            else if (key == "group")
                rule_.group = group(value);
            else if (key == "minEntropy")
                rule_.minEntropy = minEntropy(value);
            else if (key == "source")
                rule_.source = string(value, key, seen_.source);
        }
        // Reported in the order the keys are decoded.
        require(seen_.id, "id");
        require(seen_.kind, "kind");
        require(seen_.regex, "regex");
        require(seen_.keywords, "keywords");
        require(seen_.group, "group");
        require(seen_.source, "source");
        return std::move(rule_);
    }

private:
    struct Seen {
        bool id = false, kind = false, regex = false, keywords = false, group = false, source = false;
    };

    void require(bool seen, std::string_view key) const {
        if (!seen) fail(where_ + ("\"" + std::string(key) + "\" is missing"));
    }

    [[noreturn]] void wrongType(std::string_view key, std::string_view expected) const {
        fail(where_ + ("\"" + std::string(key) + "\" is not " + std::string(expected)));
    }

    void notNull(const Value& value, std::string_view key) const {
        if (value.IsNull()) fail(where_ + ("\"" + std::string(key) + "\" is null"));
    }

    std::string string(const Value& value, std::string_view key, bool& seen) const {
        notNull(value, key);
        if (!value.IsString()) wrongType(key, "a string");
        seen = true;
        return std::string(text(value));
    }

    std::vector<std::string> keywords(const Value& value) {
        std::vector<std::string> out = strings(value, "keywords");
        seen_.keywords = true;
        return out;
    }

    std::vector<std::string> strings(const Value& value, std::string_view key,
                                     std::string_view expected = "an array of strings") const {
        notNull(value, key);
        if (!value.IsArray()) wrongType(key, expected);
        std::vector<std::string> out;
        out.reserve(value.Size());
        for (const Value& item : value.GetArray()) {
            if (!item.IsString()) wrongType(key, expected);
            out.emplace_back(text(item));
        }
        return out;
    }

    std::vector<std::vector<std::string>> alsoKeywords(const Value& value) const {
        notNull(value, "alsoKeywords");
        constexpr std::string_view expected = "an array of arrays of strings";
        if (!value.IsArray()) wrongType("alsoKeywords", expected);
        std::vector<std::vector<std::string>> out;
        for (const Value& item : value.GetArray()) {
            if (!item.IsArray()) wrongType("alsoKeywords", expected);
            out.push_back(strings(item, "alsoKeywords", expected));
        }
        return out;
    }

    int group(const Value& value) {
        notNull(value, "group");
        // Any group beyond the pattern's acts alike, as does any negative one.
        constexpr std::int64_t lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
        if (!value.IsInt64() && !value.IsUint64()) wrongType("group", "an integer");
        seen_.group = true;
        return static_cast<int>(value.IsInt64() ? std::clamp(value.GetInt64(), lowest, highest) : highest);
    }

    std::optional<double> minEntropy(const Value& value) const {
        if (value.IsNull()) return std::nullopt;
        if (!value.IsNumber()) wrongType("minEntropy", "a number");
        return value.GetDouble();
    }

    Where where_;
    SecretRule rule_;
    Seen seen_;
};

// Parses the rule file's text in place: `bytes` must end in a NUL, as a
// std::string's data does, and is changed.
std::vector<SecretRule> parseInPlace(char* bytes, std::size_t size) {
    if (!Unicode::isValidUTF8({bytes, size})) fail("not valid JSON: the text is not UTF-8");
    rapidjson::Document document;
    const std::optional<std::size_t> end = JsonText::parseInPlace(document, bytes);
    if (!end) fail("not valid JSON: " + std::string(rapidjson::GetParseError_En(document.GetParseError())));
    if (!document.IsArray()) fail("the top level is not an array");
    std::vector<SecretRule> rules;
    rules.reserve(document.Size());
    for (const Value& element : document.GetArray()) rules.push_back(RuleReader(rules.size()).read(element));
    if (!JsonText::onlyWhiteSpace({bytes + *end, size - *end})) fail("unexpected content after the array");
    return rules;
}

// A scanner over the pack beside `file` (rules.json: rules.pack), mapped and
// read in place, when it was made from the JSON `json` tells of; null when it
// is missing, stale or damaged.
std::unique_ptr<SecretScanner> fromPackBeside(std::filesystem::path file, RulePack::Origin json) {
    auto pack = std::make_shared<BoundedFile::Mapping>(
        BoundedFile::map(file.replace_extension(".pack"), 4 * SecretScanner::maxRuleFileBytes));
    if (!*pack) return nullptr;
    return SecretScanner::fromPack(pack->bytes(), json, pack);
}

// Pieces in which the JSON is fingerprinted: a few pages of stack, used over
// and over. Mapping the whole file cost the checker a page table entry for
// each of its pages, entered and torn down again at every start.
constexpr std::size_t fingerprintPiece = 16384;

} // namespace

std::vector<SecretRule> SecretScanner::parseRules(std::string_view json) {
    std::string bytes(json);
    return parseInPlace(bytes.data(), bytes.size());
}

std::unique_ptr<SecretScanner> SecretScanner::load(const std::filesystem::path& file) {
    // With a good pack the JSON is only fingerprinted, as it is read.
    RulePack::Fingerprint print;
    std::array<char, fingerprintPiece> piece;
    const BoundedFile::Contents read =
        BoundedFile::readThrough(file, maxRuleFileBytes, piece, [&print](std::string_view bytes) { print.add(bytes); });
    if (!read) fail(file.string() + ": " + read.problem());
    if (std::unique_ptr<SecretScanner> packed = fromPackBeside(file, {print.size(), print.digest()})) return packed;
    // Parsed in place. Read again: the file may have changed since.
    BoundedFile::Contents json = BoundedFile::read(file, maxRuleFileBytes);
    if (!json) fail(file.string() + ": " + json.problem());
    try {
        return std::make_unique<SecretScanner>(parseInPlace(json.bytes.data(), json.bytes.size()));
    } catch (const RuleFileError& error) {
        fail(file.string() + ": " + error.what());
    }
}

} // namespace mulvo
