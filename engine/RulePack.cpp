#include "engine/RulePack.h"

#include <bit>
#include <cstring>

namespace mulvo::RulePack {

namespace {

constexpr std::string_view magic = "mulvo-rules\n";
constexpr std::uint32_t version = 1;

class Writer {
public:
    void u32(std::uint32_t value) { raw(&value, sizeof value); }
    void u64(std::uint64_t value) { raw(&value, sizeof value); }
    void f64(double value) { raw(&value, sizeof value); }
    void bytes(std::string_view value) { out_.append(value); }
    void text(std::string_view value) {
        u32(static_cast<std::uint32_t>(value.size()));
        bytes(value);
    }
    void texts(const std::vector<std::string>& values) {
        u32(static_cast<std::uint32_t>(values.size()));
        for (const std::string& value : values) text(value);
    }
    std::string take() { return std::move(out_); }

private:
    void raw(const void* value, std::size_t size) { out_.append(static_cast<const char*>(value), size); }

    std::string out_;
};

// Every read checks the bytes left; after the first short read all reads give
// zeroes and `ok()` is false.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return in_.empty(); }

    std::uint32_t u32() { return number<std::uint32_t>(); }
    std::uint64_t u64() { return number<std::uint64_t>(); }
    double f64() { return number<double>(); }
    std::string_view bytes(std::size_t size) {
        if (!ok_ || size > in_.size()) return fail(), std::string_view{};
        const std::string_view out = in_.substr(0, size);
        in_.remove_prefix(size);
        return out;
    }
    std::string text() { return std::string(bytes(u32())); }
    // A count of items of at least `smallest` bytes each: a count the bytes
    // left cannot hold is refused before anything is reserved for it.
    std::size_t count(std::size_t smallest) {
        const std::size_t n = u32();
        if (n > in_.size() / smallest) return fail(), 0;
        return n;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out(count(sizeof(std::uint32_t)));
        for (std::string& value : out) value = text();
        return out;
    }

private:
    template <class T>
    T number() {
        T value{};
        const std::string_view raw = bytes(sizeof value);
        if (ok_) std::memcpy(&value, raw.data(), sizeof value);
        return value;
    }
    void fail() { ok_ = false; }

    std::string_view in_;
    bool ok_ = true;
};

void header(Writer& out, std::string_view json) {
    out.u64(json.size());
    out.u64(fingerprint(json));
}

} // namespace

std::uint64_t fingerprint(std::string_view bytes) {
    constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15;
    std::uint64_t hash = bytes.size() * multiplier;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        hash = std::rotl(hash ^ word, 31) * multiplier;
    }
    std::uint64_t tail = 0;
    if (at < bytes.size()) std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
    hash = std::rotl(hash ^ tail, 31) * multiplier;
    return hash ^ (hash >> 29);
}

std::string encode(const std::vector<SecretRule>& rules, std::string_view json) {
    Writer out;
    out.bytes(magic);
    out.u32(version);
    header(out, json);
    out.u32(static_cast<std::uint32_t>(rules.size()));
    for (const SecretRule& rule : rules) {
        out.text(rule.id);
        out.text(rule.kind);
        out.text(rule.regex);
        out.texts(rule.keywords);
        out.u32(static_cast<std::uint32_t>(rule.group));
        out.u32(rule.minEntropy ? 1 : 0);
        out.f64(rule.minEntropy.value_or(0));
        out.text(rule.source);
        out.u32(static_cast<std::uint32_t>(rule.alsoKeywords.size()));
        for (const std::vector<std::string>& list : rule.alsoKeywords) out.texts(list);
    }
    return out.take();
}

std::optional<std::vector<SecretRule>> decode(std::string_view pack, std::string_view json) {
    Reader in(pack);
    if (in.bytes(magic.size()) != magic || in.u32() != version || in.u64() != json.size() ||
        in.u64() != fingerprint(json) || !in.ok())
        return std::nullopt;

    // The smallest rule: five empty texts, three counts and a flag, a number.
    constexpr std::size_t smallestRule = 9 * sizeof(std::uint32_t) + sizeof(double);
    std::vector<SecretRule> rules(in.count(smallestRule));
    for (SecretRule& rule : rules) {
        rule.id = in.text();
        rule.kind = in.text();
        rule.regex = in.text();
        rule.keywords = in.texts();
        rule.group = static_cast<int>(in.u32());
        const bool hasEntropy = in.u32() != 0;
        const double entropy = in.f64();
        if (hasEntropy) rule.minEntropy = entropy;
        rule.source = in.text();
        rule.alsoKeywords.resize(in.count(sizeof(std::uint32_t)));
        for (std::vector<std::string>& list : rule.alsoKeywords) list = in.texts();
        if (!in.ok()) return std::nullopt;
    }
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    return rules;
}

} // namespace mulvo::RulePack
