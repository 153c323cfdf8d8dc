// libFuzzer target for reading a rule pack in place: any bytes either make a
// scanner that scans safely or are refused, nothing else. The header's record
// of the JSON it came from is set to match one fixed JSON, so that mutations
// reach the sections behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/RulePack.h"
#include "engine/SecretScanner.h"
#include "fuzz/FuzzCheck.h"

namespace {

constexpr std::string_view json = "[]";
// Where the header records the JSON's size and fingerprint.
constexpr std::size_t jsonRecordAt = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto pack = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
    if (pack->size() >= jsonRecordAt + 16) {
        const std::uint64_t record[2] = {json.size(), mulvo::RulePack::fingerprint(json)};
        std::memcpy(pack->data() + jsonRecordAt, record, sizeof record);
    }
    const std::unique_ptr<mulvo::SecretScanner> scanner = mulvo::SecretScanner::fromPack(*pack, json, pack);
    if (!scanner) return 0;
    for (std::string_view text : {"token=ghp_R8hZk2Lq9Vd4Xw7Nc3Tb6Ym1Pj5Sf0Ga2Eu8 abc", "aws secret key xyz", ""}) {
        for (const mulvo::SecretMatch& match : scanner->scan(text))
            mulvo::fuzz::check(match.range.start <= match.range.end && match.range.end <= text.size());
    }
    (void)scanner->rules();
    return 0;
}
