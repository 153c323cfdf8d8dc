// libFuzzer target for the clipboard log's lines as the link service reads
// them. The first byte sets the size of the chunks the rest arrives in: the
// batches must not depend on it, every complete line must give what the line
// parser gives alone, and each event must reach the application unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Unicode.h"
#include "fuzz/FuzzCheck.h"
#include "link/LineBatcher.h"
#include "watch/CorePboardLog.h"
#include "watch/Helper.h"

namespace {

using mulvo::LineBatcher;
using mulvo::fuzz::check;

void append(nlohmann::json& all, const std::optional<nlohmann::json>& batch) {
    if (!batch) return;
    check(batch->is_array() && !batch->empty());
    for (const nlohmann::json& event : *batch) all.push_back(event);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto whole = nlohmann::json::array();
    LineBatcher once;
    append(whole, once.take(stream));

    auto pieces = nlohmann::json::array();
    LineBatcher chunked;
    for (std::size_t at = 0; at < stream.size(); at += chunk) append(pieces, chunked.take(stream.substr(at, chunk)));
    check(pieces == whole);

    // The service passes over lines that are not UTF-8; the others, each alone.
    auto parsed = nlohmann::json::array();
    for (std::size_t at = 0, end; (end = stream.find('\n', at)) != std::string_view::npos; at = end + 1) {
        const std::string_view line = stream.substr(at, end - at);
        if (!mulvo::Unicode::isValidUTF8(line)) continue;
        if (const auto event = mulvo::PboardLog::parse(line)) parsed.push_back(LineBatcher::toJson(*event));
    }
    check(parsed == whole);

    // Across the link as text and back.
    const auto sent = nlohmann::json::parse(whole.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    const auto events = mulvo::decodeBatch(sent);
    check(events && events->size() == whole.size());
    for (std::size_t i = 0; i < events->size(); ++i) check(LineBatcher::toJson((*events)[i]) == whole[i]);
    return 0;
}
