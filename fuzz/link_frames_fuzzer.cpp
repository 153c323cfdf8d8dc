// libFuzzer target for the frames the application reads from its link
// service. The first byte sets the size of the chunks the rest arrives in: the
// frames must not depend on it. Each frame is read as the application reads
// it; what it takes for events, and any message, must survive being sent again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "link/LineBatcher.h"
#include "watch/CorePboardLog.h"
#include "watch/Helper.h"
#include "watch/LinkFrames.h"

namespace {

using mulvo::FrameReader;
using mulvo::fuzz::check;

void readMessage(const std::string& frame) {
    const auto message = nlohmann::json::parse(frame, nullptr, false);
    if (message.is_discarded()) return;

    const std::optional<std::string> again = mulvo::LinkFrames::encode(message);
    check(again.has_value());
    FrameReader reader;
    const std::vector<std::string> resent = reader.take(*again);
    check(resent.size() == 1 && !reader.midFrame());
    // Sent once more, the text stays as it is.
    const auto received = nlohmann::json::parse(resent.front(), nullptr, false);
    check(!received.is_discarded() && received.dump() == resent.front());

    if (!message.is_object()) return;
    const auto batch = message.find("pasteboard");
    if (batch == message.end()) return;
    const auto events = mulvo::decodeBatch(*batch);
    if (!events) return;
    check(events->size() <= batch->size());
    auto encoded = nlohmann::json::array();
    for (const mulvo::PboardEvent& event : *events) encoded.push_back(mulvo::LineBatcher::toJson(event));
    check(mulvo::decodeBatch(encoded) == events);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    FrameReader once;
    const std::vector<std::string> whole = once.take(stream);

    FrameReader chunked;
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        for (std::string& frame : chunked.take(stream.substr(at, chunk))) pieces.push_back(std::move(frame));
    check(pieces == whole && chunked.broken() == once.broken() && chunked.midFrame() == once.midFrame());

    std::size_t framed = 0;
    for (const std::string& frame : whole) {
        check(frame.size() <= mulvo::LinkFrames::maxLength);
        framed += mulvo::LinkFrames::headerSize + frame.size();
        readMessage(frame);
    }
    check(framed <= stream.size());
    return 0;
}
