/*
 * One table, indexed by the enum, gives each filter case its stored raw name and shown title.
 */
#include "ui/window/HistoryFilter.h"

namespace mulvo::window {

namespace {

struct Names {
    std::string_view raw;
    const char* title;
};

// The entries must follow the Case enum's order, because names[value] indexes by enumerator.
constexpr std::array<Names, 6> names{{
    {"all", "All"},
    {"secrets", "Hushed"},
    {"links", "Links"},
    {"images", "Images"},
    {"files", "Files"},
    {"pinned", "Pinned"},
}};

} // namespace

std::optional<HistoryFilter> HistoryFilter::fromRawValue(std::string_view raw) {
    for (Case value : allCases)
        if (names[value].raw == raw) return HistoryFilter(value);
    return std::nullopt;
}

std::string_view HistoryFilter::rawValue() const { return names[value_].raw; }

QString HistoryFilter::title() const { return QString::fromUtf8(names[value_].title); }

// Secret links match only "secrets", never "links"; pinned clips also match their kind.
bool HistoryFilter::matches(const Clip& clip) const {
    switch (value_) {
    case all: return true;
    case secrets: return clip.isSecret();
    case links: return clip.kind == ClipKind::link && !clip.isSecret();
    case images: return clip.kind == ClipKind::image;
    case files: return clip.kind == ClipKind::file;
    case pinned: return clip.pinned;
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace mulvo::window
