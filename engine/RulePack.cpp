/*
 * Packs a rule list and its keyword automaton into one byte string, and opens such a string in
 * place. encode writes each rule twice: in full into a serial section, and as a fixed Record
 * holding offsets and the numbers a scan reads. The further keyword lists are copied into a small
 * section of their own, and the automaton image comes last. Each section is eight-aligned, and the
 * header at offset 0 records where each one lies. Pack::open checks the header against the JSON
 * origin and this build's markers, bounds every section and record, and then views the automaton.
 * Rules::decode reads the serial form only when the full rules are wanted.
 */
#include "engine/RulePack.h"

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>
#include <cstring>

#include "engine/Markers.h"
#include "engine/SecretScanner.h"

namespace mulvo::RulePack {

namespace {

// Exactly twelve bytes, the size of Header::tag, so open compares the whole tag against it.
constexpr std::string_view magic = "mulvo-rules\n";
constexpr std::uint32_t version = 3;

// Appends each value's raw bytes in the host's byte order with no padding between them; Reader
// reads them back in the same order.
class Writer {
public:
    void u32(std::uint32_t value) { raw(&value, sizeof value); }
    void u64(std::uint64_t value) { raw(&value, sizeof value); }
    void f64(double value) { raw(&value, sizeof value); }
    void bytes(std::string_view value) { out_.append(value); }
    // Where the text's bytes start.
    std::uint32_t text(std::string_view value) {
        u32(static_cast<std::uint32_t>(value.size()));
        // The length goes first, so the offset returned is that of the text's first byte and not
        // of its length.
        const auto at = static_cast<std::uint32_t>(out_.size());
        bytes(value);
        return at;
    }
    std::size_t size() const { return out_.size(); }
    // A count, then each text with its own length: the form Reader::texts reads back.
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
    // A four-byte length, then that many bytes; a length past the end fails the reader.
    std::string_view textView() { return bytes(u32()); }
    std::string text() { return std::string(textView()); }
    // A count of items of at least `smallest` bytes each: a count the bytes
    // left cannot hold is refused before anything is reserved for it.
    std::size_t count(std::size_t smallest) {
        const std::size_t n = u32();
        // Dividing instead of multiplying cannot overflow: with 10 bytes left and smallest 4, a
        // count of 3 is refused because 10 / 4 is 2.
        if (n > in_.size() / smallest) return fail(), 0;
        return n;
    }
    std::vector<std::string> texts() {
        // Each text takes at least its four-byte length, so that is the smallest item.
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

// Where a section lies in the pack.
struct Section {
    std::uint64_t at = 0;
    std::uint64_t size = 0;

    // size is compared with packSize - at only after at <= packSize holds, so offsets read from
    // disk can neither wrap a sum nor a difference.
    bool inside(std::size_t packSize) const { return at <= packSize && size <= packSize - at; }
    std::string_view of(std::string_view pack) const { return pack.substr(at, size); }
};

// Copied whole with memcpy to and from the first bytes of a pack; the assert pins the layout that
// readers expect.
struct Header {
    std::array<char, 12> tag{};
    std::uint32_t version = 0;
    std::uint64_t jsonSize = 0;
    std::uint64_t jsonFingerprint = 0;
    std::uint32_t ruleCount = 0;
    // Fills the four bytes after ruleCount so the sections follow with no padding; open refuses a
    // pack where it is not zero.
    std::uint32_t zero = 0;
    Section serial, further, records, automaton;
    std::uint64_t recipe = 0;
};
static_assert(sizeof(Header) == 112 && std::is_trivially_copyable_v<Header>);

// Per rule: where its texts start in the serial section (each after its
// length), and the numbers a scan reads.
struct Record {
    std::uint32_t idAt = 0, idSize = 0, kindAt = 0, kindSize = 0, regexAt = 0, regexSize = 0;
    // Where the further keyword lists start (with their count) in their own
    // small section, and how many: most rules have none.
    std::uint32_t alsoAt = 0;
    // group and entropy repeat what the serial form holds, so a scan never has to parse that form.
    std::int32_t group = 0;
    std::uint32_t hasEntropy = 0, alsoLists = 0;
    double entropy = 0;
};
static_assert(sizeof(Record) == 48 && std::is_trivially_copyable_v<Record>);

// What the automaton's numbering rests on besides the rules: the detectors'
// markers come after the rules. A pack from a build with other markers is stale.
std::uint64_t recipe() {
    std::uint64_t hash = MarkerSet::size;
    // The rotation before each xor lets the markers' order change the result, which a plain xor
    // would not.
    for (std::string_view text : markerTexts) hash = std::rotl(hash, 7) ^ fingerprint(text);
    return hash;
}

// Reads by memcpy, so the offset need not be aligned; there is no bounds check, so the caller must
// know that at + sizeof(T) fits.
template <class T>
T load(std::string_view bytes, std::size_t at = 0) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Pads with zero bytes to the next multiple of 8: a size of 113 becomes 120, and 120 stays 120.
void alignTo8(std::string& out) { out.resize((out.size() + 7) / 8 * 8, '\0'); }

// The recorded size is the section's own length, without the padding before it, so Rules::decode
// can require its reader to end exactly there.
Section append(std::string& out, std::string_view section) {
    alignTo8(out);
    const Section where{out.size(), section.size()};
    out.append(section);
    return where;
}

// Each further keyword list of the rule at `in`, as views; false when the
// bytes end first or hold another number of lists.
bool furtherLists(Reader in, std::size_t expected, CallableRef<void(std::span<const std::string_view>)> onList) {
    // With no lists nothing is read, so a rule without further lists needs no bytes at alsoAt.
    if (expected == 0) return true;
    std::vector<std::string_view> words;
    const std::size_t lists = in.count(sizeof(std::uint32_t));
    if (lists != expected) return false;
    for (std::size_t list = 0; list < lists && in.ok(); ++list) {
        // words is refilled for each list, so a callback that keeps the span past its call must
        // copy it.
        words.resize(in.count(sizeof(std::uint32_t)));
        for (std::string_view& word : words) word = in.textView();
        if (in.ok()) onList(words);
    }
    return in.ok();
}

} // namespace

namespace {
std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    return std::rotl(hash ^ word, 31) * Fingerprint::multiplier;
}
} // namespace

// Four independent lanes of eight bytes, so that a whole rule file hashes at
// several bytes a cycle; then the lanes, the tail and the size fold into one.
void Fingerprint::mixBlock(const char* bytes) {
    const auto word = [&](std::size_t at) { return load<std::uint64_t>({bytes, block}, at); };
    lanes_[0] = mix(lanes_[0], word(0));
    lanes_[1] = mix(lanes_[1], word(8));
    lanes_[2] = mix(lanes_[2], word(16));
    lanes_[3] = mix(lanes_[3], word(24));
}

// Bytes wait in pending_ until a block is whole, so block boundaries fall at multiples of 32 from
// the first byte added. The digest therefore does not depend on how the bytes were split: 40 bytes
// then 30 mix two blocks and keep 6 bytes, just as 70 bytes at once do.
void Fingerprint::add(std::string_view bytes) {
    size_ += bytes.size();
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min(block - pendingSize_, bytes.size());
        std::memcpy(pending_.data() + pendingSize_, bytes.data(), taken);
        pendingSize_ += taken;
        bytes.remove_prefix(taken);
        if (pendingSize_ < block) return;
        mixBlock(pending_.data());
        pendingSize_ = 0;
    }
    // Locals the compiler keeps in registers: the checker hashes the rule file at every start.
    std::uint64_t lane0 = lanes_[0], lane1 = lanes_[1], lane2 = lanes_[2], lane3 = lanes_[3];
    std::size_t at = 0;
    for (; at + block <= bytes.size(); at += block) {
        lane0 = mix(lane0, load<std::uint64_t>(bytes, at));
        lane1 = mix(lane1, load<std::uint64_t>(bytes, at + 8));
        lane2 = mix(lane2, load<std::uint64_t>(bytes, at + 16));
        lane3 = mix(lane3, load<std::uint64_t>(bytes, at + 24));
    }
    lanes_ = {lane0, lane1, lane2, lane3};
    // This is always under block, so pending_ cannot overflow.
    pendingSize_ = bytes.size() - at;
    std::memcpy(pending_.data(), bytes.data() + at, pendingSize_);
}

std::uint64_t Fingerprint::digest() const {
    // Starting from the total size separates inputs that differ only by trailing zero bytes, which
    // the zero-padded tail words below would mix alike.
    std::uint64_t hash = mix(mix(mix(mix(size_ * multiplier, lanes_[0]), lanes_[1]), lanes_[2]), lanes_[3]);
    for (std::size_t at = 0; at < pendingSize_; at += 8) {
        std::uint64_t tail = 0;
        // A tail of 13 bytes mixes as two words: 8 bytes, then 5 padded with zeros.
        std::memcpy(&tail, pending_.data() + at, std::min<std::size_t>(8, pendingSize_ - at));
        hash = mix(hash, tail);
    }
    return hash ^ (hash >> 29);
}

std::uint64_t fingerprint(std::string_view bytes) {
    Fingerprint print;
    print.add(bytes);
    return print.digest();
}

std::string encode(const std::vector<SecretRule>& rules, std::string_view json) {
    Writer serial, further;
    std::string records;
    for (const SecretRule& rule : rules) {
        Record record;
        // The serial section is written in exactly the order decode reads it back; the record
        // keeps where the id, kind and regex texts start.
        record.idAt = serial.text(rule.id);
        record.idSize = static_cast<std::uint32_t>(rule.id.size());
        record.kindAt = serial.text(rule.kind);
        record.kindSize = static_cast<std::uint32_t>(rule.kind.size());
        record.regexAt = serial.text(rule.regex);
        record.regexSize = static_cast<std::uint32_t>(rule.regex.size());
        serial.texts(rule.keywords);
        serial.u32(static_cast<std::uint32_t>(rule.group));
        serial.u32(rule.minEntropy ? 1 : 0);
        serial.f64(rule.minEntropy.value_or(0));
        serial.text(rule.source);
        serial.u32(static_cast<std::uint32_t>(rule.alsoKeywords.size()));
        for (const std::vector<std::string>& list : rule.alsoKeywords) serial.texts(list);
        // alsoAt points at the list count, which furtherLists reads first, so a scan reaches a
        // rule's lists without walking its other fields.
        record.alsoAt = static_cast<std::uint32_t>(further.size());
        further.u32(static_cast<std::uint32_t>(rule.alsoKeywords.size()));
        for (const std::vector<std::string>& list : rule.alsoKeywords) further.texts(list);
        record.group = rule.group;
        record.hasEntropy = rule.minEntropy ? 1 : 0;
        record.alsoLists = static_cast<std::uint32_t>(rule.alsoKeywords.size());
        record.entropy = rule.minEntropy.value_or(0);
        records.append(reinterpret_cast<const char*>(&record), sizeof record);
    }

    Header header;
    std::memcpy(header.tag.data(), magic.data(), magic.size());
    header.version = version;
    header.jsonSize = json.size();
    header.jsonFingerprint = fingerprint(json);
    header.ruleCount = static_cast<std::uint32_t>(rules.size());
    header.recipe = recipe();
    // Room for the header is reserved first and filled last, once the sections' places are known.
    std::string out(sizeof header, '\0');
    header.serial = append(out, serial.take());
    header.further = append(out, further.take());
    header.records = append(out, records);
    // The automaton goes last; open requires it to end exactly at the pack's end.
    header.automaton = append(out, SecretScanner(rules).automaton().image());
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

std::optional<Pack> Pack::open(std::string_view bytes, Origin json) {
    if (bytes.size() < sizeof(Header)) return std::nullopt;
    const auto header = load<Header>(bytes);
    // Any difference from the JSON beside the pack or from this build's markers and format returns
    // nothing.
    if (std::string_view(header.tag.data(), header.tag.size()) != magic || header.version != version ||
        header.jsonSize != json.size || header.jsonFingerprint != json.fingerprint || header.zero != 0 ||
        header.recipe != recipe())
        return std::nullopt;
    const Section& automaton = header.automaton;
    // The product is taken in 64 bits so ruleCount * 48 cannot wrap; with records exactly that
    // size, every load<Record> below stays in bounds.
    if (!header.serial.inside(bytes.size()) || !header.further.inside(bytes.size()) ||
        !header.records.inside(bytes.size()) || !automaton.inside(bytes.size()) ||
        automaton.at + automaton.size != bytes.size() ||
        header.records.size != std::uint64_t{header.ruleCount} * sizeof(Record))
        return std::nullopt;

    Rules rules;
    rules.serial_ = header.serial.of(bytes);
    rules.further_ = header.further.of(bytes);
    rules.records_ = header.records.of(bytes);
    rules.count_ = header.ruleCount;
    const std::string_view serial = rules.serial_;
    const auto inSerial = [&](std::uint32_t at, std::uint32_t size) {
        return at <= serial.size() && size <= serial.size() - at;
    };
    // Only what a scan reads is checked here: the record offsets and the further lists. The serial
    // full form is checked by decode when it is asked for.
    for (std::size_t number = 0; number < rules.count_; ++number) {
        const auto record = load<Record>(rules.records_, number * sizeof(Record));
        if (!inSerial(record.idAt, record.idSize) || !inSerial(record.kindAt, record.kindSize) ||
            !inSerial(record.regexAt, record.regexSize) || record.alsoAt > rules.further_.size() ||
            !furtherLists(Reader(rules.further_.substr(record.alsoAt)), record.alsoLists,
                          [](std::span<const std::string_view>) {}))
            return std::nullopt;
    }
    // view may refuse the image, and then the pack is not used.
    std::optional<KeywordAutomaton> trie = KeywordAutomaton::view(automaton.of(bytes));
    if (!trie) return std::nullopt;
    return Pack{rules, std::move(*trie)};
}

// There is no bounds check, so number must be below size(); the offsets read here were checked by
// open.
Rule Rules::operator[](std::size_t number) const {
    const auto record = load<Record>(records_, number * sizeof(Record));
    Rule rule{serial_.substr(record.idAt, record.idSize), serial_.substr(record.kindAt, record.kindSize),
              serial_.substr(record.regexAt, record.regexSize), record.group, std::nullopt};
    if (record.hasEntropy != 0) rule.minEntropy = record.entropy;
    return rule;
}

void Rules::forEachFurtherList(std::size_t number, CallableRef<void(std::span<const std::string_view>)> onList) const {
    const auto record = load<Record>(records_, number * sizeof(Record));
    // The result is ignored because open already ran the same walk over these bytes and it
    // succeeded.
    furtherLists(Reader(further_.substr(record.alsoAt)), record.alsoLists, onList);
}

// A short read in any rule, or bytes left after the last one, gives nothing instead of a partial
// list.
std::optional<std::vector<SecretRule>> Rules::decode() const {
    Reader in(serial_);
    std::vector<SecretRule> rules(count_);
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
        // A list count that the bytes left cannot hold fails before the resize.
        rule.alsoKeywords.resize(in.count(sizeof(std::uint32_t)));
        for (std::vector<std::string>& list : rule.alsoKeywords) list = in.texts();
        if (!in.ok()) return std::nullopt;
    }
    if (!in.atEnd()) return std::nullopt;
    return rules;
}

std::optional<std::vector<SecretRule>> decode(std::string_view pack, std::string_view json) {
    const std::optional<Pack> opened = Pack::open(pack, json);
    return opened ? opened->rules.decode() : std::nullopt;
}

} // namespace mulvo::RulePack
