#include <algorithm>
#include <limits>

#include <simdjson.h>

#include "engine/SecretScanner.h"
#include "platform/linux/BoundedFile.h"

namespace mulvo {

namespace {

namespace od = simdjson::ondemand;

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

[[noreturn]] void malformed(Where where, simdjson::error_code error) {
    fail(where + ("not valid JSON: " + std::string(simdjson::error_message(error))));
}

// True for a value of the wrong type; any other error means the JSON itself is broken.
bool wrongTypeOr(Where where, simdjson::error_code error) {
    if (error == simdjson::SUCCESS) return false;
    if (error != simdjson::INCORRECT_TYPE) malformed(where, error);
    return true;
}

// Decodes one rule object, key by key; `where` names the rule in messages.
class RuleReader {
public:
    explicit RuleReader(std::size_t index) : where_{index} {}

    SecretRule read(od::value element) {
        od::object object;
        if (wrongTypeOr(where_, element.get_object().get(object))) fail(where_ + "is not an object");
        for (auto field : object) {
            std::string_view key;
            if (auto error = field.unescaped_key().get(key)) malformed(where_, error);
            od::value value = field.value();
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

    void notNull(od::value& value, std::string_view key) const {
        if (value.is_null()) fail(where_ + ("\"" + std::string(key) + "\" is null"));
    }

    std::string string(od::value& value, std::string_view key, bool& seen) const {
        notNull(value, key);
        std::string_view text;
        if (wrongTypeOr(where_, value.get_string().get(text))) wrongType(key, "a string");
        seen = true;
        return std::string(text);
    }

    std::vector<std::string> keywords(od::value& value) {
        std::vector<std::string> out = strings(value, "keywords");
        seen_.keywords = true;
        return out;
    }

    std::vector<std::string> strings(od::value& value, std::string_view key,
                                     std::string_view expected = "an array of strings") const {
        notNull(value, key);
        od::array array;
        if (wrongTypeOr(where_, value.get_array().get(array))) wrongType(key, expected);
        std::vector<std::string> out;
        for (auto item : array) {
            std::string_view text;
            if (wrongTypeOr(where_, item.get_string().get(text))) wrongType(key, expected);
            out.emplace_back(text);
        }
        return out;
    }

    std::vector<std::vector<std::string>> alsoKeywords(od::value& value) const {
        notNull(value, "alsoKeywords");
        od::array array;
        constexpr std::string_view expected = "an array of arrays of strings";
        if (wrongTypeOr(where_, value.get_array().get(array))) wrongType("alsoKeywords", expected);
        std::vector<std::vector<std::string>> out;
        for (auto item : array) {
            od::value list;
            if (wrongTypeOr(where_, item.get(list))) wrongType("alsoKeywords", expected);
            out.push_back(strings(list, "alsoKeywords", expected));
        }
        return out;
    }

    int group(od::value& value) {
        notNull(value, "group");
        std::int64_t number = 0;
        if (wrongTypeOr(where_, value.get_int64().get(number))) wrongType("group", "an integer");
        seen_.group = true;
        // Any group beyond the pattern's acts alike, as does any negative one.
        return static_cast<int>(
            std::clamp<std::int64_t>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    std::optional<double> minEntropy(od::value& value) const {
        if (value.is_null()) return std::nullopt;
        double number = 0;
        if (wrongTypeOr(where_, value.get_double().get(number))) wrongType("minEntropy", "a number");
        return number;
    }

    Where where_;
    SecretRule rule_;
    Seen seen_;
};

std::vector<SecretRule> parsePadded(simdjson::padded_string_view padded) {
    od::parser parser;
    std::vector<SecretRule> rules;
    try {
        od::document document = parser.iterate(padded);
        od::array array;
        if (wrongTypeOr(Where{}, document.get_array().get(array))) fail("the top level is not an array");
        std::size_t index = 0;
        for (auto element : array) {
            od::value value;
            if (auto error = element.get(value)) malformed(Where{index}, error);
            rules.push_back(RuleReader(index).read(value));
            ++index;
        }
        // Past the last token there is no location left to report.
        if (!document.current_location().error()) fail("unexpected content after the array");
    } catch (const simdjson::simdjson_error& error) {
        malformed(Where{}, error.error());
    }
    return rules;
}

// The file's bytes read straight into a buffer with the parser's padding.
std::string readPadded(const std::filesystem::path& file) {
    BoundedFile::Contents contents =
        BoundedFile::read(file, SecretScanner::maxRuleFileBytes, simdjson::SIMDJSON_PADDING);
    if (!contents) fail(file.string() + ": " + contents.problem());
    return std::move(contents.bytes);
}

} // namespace

std::vector<SecretRule> SecretScanner::parseRules(std::string_view json) {
    const simdjson::padded_string padded(json);
    return parsePadded(padded);
}

std::unique_ptr<SecretScanner> SecretScanner::load(const std::filesystem::path& file) {
    const std::string bytes = readPadded(file);
    try {
        return std::make_unique<SecretScanner>(
            parsePadded(simdjson::padded_string_view(bytes.data(), bytes.size(), bytes.capacity())));
    } catch (const RuleFileError& error) {
        fail(file.string() + ": " + error.what());
    }
}

} // namespace mulvo
