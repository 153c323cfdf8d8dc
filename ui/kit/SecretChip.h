#pragma once
#include <optional>

#include "store/Clip.h"
#include "ui/kit/Chip.h"

namespace mulvo {
class Watcher;
}

// The status chip of a clip in a clip row: overheard, on the clipboard now,
// pasted, wiped or hushed, and for an ordinary copy whether it is pinned.
namespace mulvo::kit::SecretChip {

// The first state that applies, in the order above; none for an ordinary
// copy that is not pinned. How a pasted copy was let through is recorded
// nowhere, so the pasted chip never claims a password.
std::optional<Chip::Label> chip(const Clip& clip, const Watcher& watcher);

} // namespace mulvo::kit::SecretChip
