#include "link/LineBatcher.h"

#include "base/Unicode.h"

namespace mulvo {

std::optional<nlohmann::json> LineBatcher::take(std::string_view chunk) {
    pending_.append(chunk);
    auto events = nlohmann::json::array();
    std::size_t at = 0;
    for (std::size_t end; (end = pending_.find('\n', at)) != std::string::npos; at = end + 1) {
        sawLine_ = true;
        const std::string_view line(pending_.data() + at, end - at);
        if (!Unicode::isValidUTF8(line)) continue;
        if (const auto event = PboardLog::parse(line)) events.push_back(toJson(*event));
    }
    pending_.erase(0, at);
    if (pending_.size() > maxPending) pending_.clear();
    if (events.empty()) return std::nullopt;
    return events;
}

nlohmann::json LineBatcher::toJson(const PboardEvent& event) {
    const bool wrote = event.kind == PboardEvent::Kind::wrote;
    nlohmann::json object = {
        {"t", wrote ? "w" : "r"}, {"g", event.generation}, {"pid", event.pid}, {"p", event.process}};
    if (!wrote) object["f"] = event.flavor;
    return object;
}

} // namespace mulvo
