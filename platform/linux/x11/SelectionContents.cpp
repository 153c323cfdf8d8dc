/*
 * Reads another client's selection in two phases over a single SelectionTransfer. First it reads
 * TARGETS, whose atoms become the offered types, with text targets merged into text/plain. Then it
 * reads one type at a time from a queue fed by every waiting load. load(), tookTargets() and
 * tookData() each end with next(), which starts the next transfer, and settle(), which runs the
 * callbacks of loads whose types all have an entry in data_, failures stored as nullopt. The byte
 * total and giveUpAt_ cover the whole copy, and only reset() renews them.
 */
#include "platform/linux/x11/SelectionContents.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mulvo {

namespace {
// TARGETS replies have their own bound and do not count toward bytes_.
constexpr std::size_t maxTargetsBytes = std::size_t{64} * 1024;

// Targets of the selection protocol itself, Qt's internal image target, and
// references to server resources: none of them are contents types.
bool protocolTarget(std::string_view name) {
    static constexpr std::array<std::string_view, 13> names = {
        "",       "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INCR", "application/x-qt-image",
        "PIXMAP", "BITMAP",  "DRAWABLE", "WINDOW",    "COLORMAP"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The targets that carry plain text, in the order text/plain is read from.
constexpr std::array<std::string_view, 6> textTargets = {
    "UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT", "COMPOUND_TEXT"};

// Maps every text target to text/plain, so types_ lists plain text once however many string
// targets are offered.
std::string_view typeOf(std::string_view target) {
    return std::find(textTargets.begin(), textTargets.end(), target) != textTargets.end() ? "text/plain" : target;
}

// Latin-1 byte values are the code points: 0xE9 becomes 0xC3 0xA9, and ASCII bytes pass unchanged.
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}
} // namespace

SelectionContents::SelectionContents(XcbConnection& x, xcb_window_t window, xcb_atom_t selection)
    : x_(x),
      transfer_(x, window, selection),
      targets_(x.atom("TARGETS")) {}

void SelectionContents::reset(xcb_timestamp_t time) {
    // Abandoning drops the callback, so an earlier owner's answer never reaches tookData or
    // tookTargets.
    transfer_.abandon();
    time_ = time;
    targetsAsked_ = targetsRead_ = false;
    types_.clear();
    offered_.clear();
    data_.clear();
    queue_.clear();
    current_.clear();
    bytes_ = 0;
    loads_.clear();
}

void SelectionContents::load(const std::vector<std::string>& types, std::function<void()> ready) {
    loads_.push_back({types, std::move(ready)});
    // The overall deadline starts at the first load after a reset, not anew at each load.
    if (!targetsAsked_) {
        targetsAsked_ = true;
        giveUpAt_ = SelectionTransfer::Clock::now() + timeLimit;
    }
    // Until the targets are read, the load only waits in loads_; tookTargets enqueues them all.
    if (targetsRead_) enqueue(loads_.back());
    next();
    // May run ready at once, for example when everything asked for is already read or not offered.
    settle();
}

const std::string* SelectionContents::data(std::string_view type) const {
    const auto found = data_.find(type);
    return found != data_.end() && found->second ? &*found->second : nullptr;
}

std::vector<std::string> SelectionContents::wanted(const Load& load) const {
    // An empty request means every offered type. Otherwise it is the requested types that are
    // offered, in the caller's order: {image/png, text/plain} against offered {text/plain} gives
    // {text/plain}.
    if (load.types.empty()) return types_;
    std::vector<std::string> types;
    for (const std::string& type : load.types)
        if (std::find(types_.begin(), types_.end(), type) != types_.end()) types.push_back(type);
    return types;
}

bool SelectionContents::done(const Load& load) const {
    if (!targetsRead_) return false;
    const std::vector<std::string> types = wanted(load);
    // A failed type counts as done through its nullopt entry. A load asking only for types that
    // are not offered is done as soon as the targets are read.
    return std::all_of(types.begin(), types.end(), [this](const std::string& type) { return data_.contains(type); });
}

void SelectionContents::enqueue(const Load& load) {
    // Skips types already read or failed, being read now, or already queued, so each type is
    // fetched once.
    for (std::string& type : wanted(load))
        if (!data_.contains(type) && type != current_ && std::find(queue_.begin(), queue_.end(), type) == queue_.end())
            queue_.push_back(std::move(type));
}

xcb_atom_t SelectionContents::targetFor(std::string_view type) const {
    if (type == "text/plain") {
        // The first offered target in textTargets order wins; for example, UTF8_STRING is chosen
        // over STRING when both are offered.
        for (const std::string_view target : textTargets)
            if (const auto found = offered_.find(target); found != offered_.end()) return found->second;
        return XCB_ATOM_NONE;
    }
    const auto found = offered_.find(type);
    return found == offered_.end() ? xcb_atom_t{XCB_ATOM_NONE} : found->second;
}

void SelectionContents::next() {
    // One transfer at a time, and nothing is fetched while no load waits.
    if (transfer_.busy() || loads_.empty()) return;
    if (!targetsRead_) {
        transfer_.start(targets_, time_, maxTargetsBytes,
                        [this](std::optional<SelectionTransfer::Data> data) { tookTargets(std::move(data)); });
        return;
    }
    while (!queue_.empty()) {
        std::string type = std::move(queue_.front());
        queue_.pop_front();
        const xcb_atom_t target = targetFor(type);
        // A type that cannot be read is marked failed and the loop moves on. Queued types past the
        // byte budget or the deadline therefore all settle in this call, without any transfer.
        if (target == XCB_ATOM_NONE || bytes_ >= maxBytes || SelectionTransfer::Clock::now() >= giveUpAt_) {
            data_.emplace(std::move(type), std::nullopt);
            continue;
        }
        current_ = std::move(type);
        // The transfer may take only what is left of the budget for this copy.
        transfer_.start(target, time_, maxBytes - bytes_,
                        [this](std::optional<SelectionTransfer::Data> data) { tookData(std::move(data)); });
        return;
    }
}

void SelectionContents::tookTargets(std::optional<SelectionTransfer::Data> data) {
    targetsRead_ = true;
    // A reply of another type, or none, leaves no types offered, and every load can still settle.
    if (data && data->type == XCB_ATOM_ATOM) {
        // Atoms are 32-bit, so the count is the byte length over 4, and a trailing partial atom is
        // dropped.
        std::vector<xcb_atom_t> atoms(data->bytes.size() / sizeof(xcb_atom_t));
        std::memcpy(atoms.data(), data->bytes.data(), atoms.size() * sizeof(xcb_atom_t));
        const std::vector<std::string> names = x_.atomNames(atoms);
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            // Protocol targets never enter offered_, so targetFor cannot pick them.
            if (protocolTarget(names[i])) continue;
            offered_.emplace(names[i], atoms[i]);
            const std::string_view type = typeOf(names[i]);
            if (std::find(types_.begin(), types_.end(), type) == types_.end()) types_.emplace_back(type);
        }
    }
    for (const Load& load : loads_) enqueue(load);
    next();
    settle();
}

void SelectionContents::tookData(std::optional<SelectionTransfer::Data> data) {
    std::optional<std::string> bytes;
    // A failed read is stored as nullopt so done() sees the type settled. STRING data is converted
    // so it reaches callers as UTF-8.
    if (data) bytes = data->type == XCB_ATOM_STRING ? latin1ToUtf8(data->bytes) : std::move(data->bytes);
    // Only the bytes kept count against maxBytes.
    if (bytes) bytes_ += bytes->size();
    data_.insert_or_assign(std::move(current_), std::move(bytes));
    current_.clear();
    next();
    settle();
}

void SelectionContents::settle() {
    for (;;) {
        // Searches from the start after each call, since ready may add loads or reset, which
        // clears loads_.
        const auto ready = std::find_if(loads_.begin(), loads_.end(), [this](const Load& load) { return done(load); });
        if (ready == loads_.end()) return;
        // Moved out and erased before the call, so the load cannot run twice even if ready calls
        // load or reset.
        const std::function<void()> call = std::move(ready->ready);
        loads_.erase(ready);
        call(); // may load more, or reset
    }
}

bool SelectionContents::handle(const xcb_generic_event_t& event) { return transfer_.handle(event); }

void SelectionContents::expire() {
    const auto now = SelectionTransfer::Clock::now();
    // With no transfer running there is nothing to wait on; queued types are started by next(),
    // not here.
    if (!transfer_.busy()) return;
    // Before the overall deadline, the transfer applies its own step and transfer limits.
    if (now < giveUpAt_) {
        transfer_.expire(now);
        return;
    }
    // Past the overall deadline, the running read fails. Feeding that failure through tookData or
    // tookTargets makes next() mark every still-queued type failed, and settle() then runs the
    // waiting loads.
    transfer_.abandon();
    if (targetsRead_)
        tookData(std::nullopt);
    else
        tookTargets(std::nullopt);
}

std::optional<SelectionTransfer::Clock::time_point> SelectionContents::deadline() const {
    if (!transfer_.busy()) return std::nullopt;
    // The sooner of the transfer's step deadline and the deadline for the whole copy.
    return std::min(transfer_.deadline(), giveUpAt_);
}

} // namespace mulvo
