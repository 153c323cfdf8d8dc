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
    // Parsed in place, as the history is, with the parser's padding behind it.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.reserve(size + ClipJson::parsePadding);
    const auto decoded = ClipJson::decodeList(text, text.capacity());
    if (!decoded) return 0;
    check(decoded->clips.size() + decoded->dropped <= size);

    std::string again = ClipJson::encodeList(decoded->clips);
    again.reserve(again.size() + ClipJson::parsePadding);
    const auto redecoded = ClipJson::decodeList(again, again.capacity());
    check(redecoded && redecoded->dropped == 0 && redecoded->clips == decoded->clips);
    return 0;
}
