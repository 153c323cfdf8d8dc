#pragma once
#include <string_view>

#include "base/TextRange.h"

namespace mulvo::NotSecret {

// True when the marks around a candidate show it is no secret to hush: a value
// stored encrypted (an envelope, a prefix or an armour), a password hash,
// public key material, or the length stated by a password rule.
bool covers(std::string_view text, TextRange range);

} // namespace mulvo::NotSecret
