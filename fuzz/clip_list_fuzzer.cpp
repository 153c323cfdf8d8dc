// libFuzzer target for the history's clip-list decoder. What decodes encodes
// again and decodes to the same clips.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "store/ClipJson.h"

using mulvo::fuzz::check;
namespace ClipJson = mulvo::ClipJson;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto decoded = ClipJson::decodeList(text);
    if (!decoded) return 0;
    check(decoded->clips.size() + decoded->dropped <= size);

    const std::string again = ClipJson::encodeList(decoded->clips);
    const auto redecoded = ClipJson::decodeList(again);
    check(redecoded && redecoded->dropped == 0 && redecoded->clips == decoded->clips);
    return 0;
}
