#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include <simdjson.h>

#include "engine/SecretScanner.h"

namespace mulvo {

namespace {

namespace od = simdjson::ondemand;

[[noreturn]] void fail(const std::string& message) { throw RuleFileError(message); }

[[noreturn]] void malformed(const std::string& where, simdjson::error_code error) {
    fail(where + "not valid JSON: " + simdjson::error_message(error));
}

// True for a value of the wrong type; any other error means the JSON itself is broken.
bool wrongTypeOr(const std::string& where, simdjson::error_code error) {
    if (error == simdjson::SUCCESS) return false;
    if (error != simdjson::INCORRECT_TYPE) malformed(where, error);
    return true;
}

// Decodes one rule object, key by key; `where` names the rule in messages.
class RuleReader {
public:
    explicit RuleReader(std::size_t index) : where_("rule " + std::to_string(index) + ": ") {}

    SecretRule read(od::value element) {
        od::object object;
        if (wrongTypeOr(where_, element.get_object().get(object))) fail(where_ + "is not an object");
        for (auto field : object) {
            std::string_view key;
            if (auto error = field.unescaped_key().get(key)) malformed(where_, error);
            od::value value = field.value();
            if (key == "id") rule_.id = string(value, key, seen_.id);
            else if (key == "kind") rule_.kind = string(value, key, seen_.kind);
            else if (key == "regex") rule_.regex = string(value, key, seen_.regex);
            else if (key == "keywords") rule_.keywords = keywords(value);
            else if (key == "group") rule_.group = group(value);
            else if (key == "minEntropy") rule_.minEntropy = minEntropy(value);
            else if (key == "source") rule_.source = string(value, key, seen_.source);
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
        if (!seen) fail(where_ + "\"" + std::string(key) + "\" is missing");
    }

    [[noreturn]] void wrongType(std::string_view key, std::string_view expected) const {
        fail(where_ + "\"" + std::string(key) + "\" is not " + std::string(expected));
    }

    void notNull(od::value& value, std::string_view key) const {
        if (value.is_null()) fail(where_ + "\"" + std::string(key) + "\" is null");
    }

    std::string string(od::value& value, std::string_view key, bool& seen) const {
        notNull(value, key);
        std::string_view text;
        if (wrongTypeOr(where_, value.get_string().get(text))) wrongType(key, "a string");
        seen = true;
        return std::string(text);
    }

    std::vector<std::string> keywords(od::value& value) {
        notNull(value, "keywords");
        od::array array;
        if (wrongTypeOr(where_, value.get_array().get(array))) wrongType("keywords", "an array of strings");
        std::vector<std::string> out;
        for (auto item : array) {
            std::string_view text;
            if (wrongTypeOr(where_, item.get_string().get(text))) wrongType("keywords", "an array of strings");
            out.emplace_back(text);
        }
        seen_.keywords = true;
        return out;
    }

    int group(od::value& value) {
        notNull(value, "group");
        std::int64_t number = 0;
        if (wrongTypeOr(where_, value.get_int64().get(number))) wrongType("group", "an integer");
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            fail(where_ + "\"group\" is out of range");
        seen_.group = true;
        return static_cast<int>(number);
    }

    std::optional<double> minEntropy(od::value& value) const {
        if (value.is_null()) return std::nullopt;
        double number = 0;
        if (wrongTypeOr(where_, value.get_double().get(number))) wrongType("minEntropy", "a number");
        return number;
    }

    std::string where_;
    SecretRule rule_;
    Seen seen_;
};

} // namespace

std::vector<SecretRule> SecretScanner::parseRules(std::string_view json) {
    const simdjson::padded_string padded(json);
    od::parser parser;
    std::vector<SecretRule> rules;
    try {
        od::document document = parser.iterate(padded);
        od::array array;
        if (wrongTypeOr("", document.get_array().get(array))) fail("the top level is not an array");
        std::size_t index = 0;
        for (auto element : array) {
            od::value value;
            if (auto error = element.get(value)) malformed("rule " + std::to_string(index) + ": ", error);
            rules.push_back(RuleReader(index).read(value));
            ++index;
        }
        // Past the last token there is no location left to report.
        if (!document.current_location().error()) fail("unexpected content after the array");
    } catch (const simdjson::simdjson_error& error) {
        malformed("", error.error());
    }
    return rules;
}

std::unique_ptr<SecretScanner> SecretScanner::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file.string() + ": can't open: " + std::strerror(errno));
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) fail(file.string() + ": can't read");
    try {
        return std::make_unique<SecretScanner>(parseRules(contents.str()));
    } catch (const RuleFileError& error) {
        fail(file.string() + ": " + error.what());
    }
}

} // namespace mulvo
