#pragma once
#include "base/EpochSeconds.h"
#include "store/SharedBytes.h"
#include "store/Uuid.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mulvo {

// What a copy holds.
enum class ClipKind { text, link, image, file };

// An application: the source of a copy or a reader of one.
struct AppRef {
    std::string name{};
    std::optional<std::string> bundleID{};

    bool operator==(const AppRef&) const = default;
};

// One copy in the history.
struct Clip {
    // One app that read the clipboard while the clip's secret was on it.
    struct Reading {
        AppRef app{};
        Date date{};
        // The reader may have kept a copy; it did not look away.
        bool ignoredMarker = false;

        bool operator==(const Reading&) const = default;
    };

    Uuid id{};
    Date date{};
    ClipKind kind = ClipKind::text;
    // Text and link: the text; file: the full paths joined with line feeds.
    std::optional<std::string> text{};
    // Image: PNG bytes.
    std::optional<SharedBytes> image{};
    // The first secret's kind; its presence makes the clip a secret.
    std::optional<std::string> secretKind{};
    std::optional<std::string> masked{};
    std::optional<AppRef> source{};
    bool pinned = false;
    std::vector<Reading> readers{};
    bool cleared = false;
    std::int64_t pastes = 0;
    // `date` is when the clip was last put back from the history, not when it
    // was copied; a new copy of the same content is a copy again.
    bool putBack = false;
    // The secret text holds other text besides its secrets.
    bool mixed = false;
    // Wipe the clipboard right after the first paste.
    bool once = false;
    // Keyed fingerprint of the secret in the key book.
    std::optional<std::string> fingerprint{};

    bool operator==(const Clip&) const = default;

    bool isSecret() const { return secretKind.has_value(); }
    // The one-line label of the clip in menus and the picker.
    std::string title() const;
    // The lower-case text the picker's search matches; never a secret's text.
    std::string searchable() const;
};

// The stored name of a kind, and the kind of a stored name.
std::string_view kindName(ClipKind kind);
std::optional<ClipKind> kindNamed(std::string_view name);

} // namespace mulvo
