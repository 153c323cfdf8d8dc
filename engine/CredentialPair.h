#pragma once
#include <optional>
#include <string_view>

#include "base/TextRange.h"

// A rule may report a user and password together, or a password without the
// checks the URL detector makes. These judge such a finding by its password.
namespace mulvo::CredentialPair {

// The range without a leading variable and colon (`$USER:`, `${USER}:`, `%USER%:`):
// what follows is the secret, and the variable alone would make it a placeholder.
TextRange withoutUserVariable(std::string_view text, TextRange range);

// True when the password is no secret beside its user: empty, equal to the
// user, or a placeholder.
bool isDummyPair(std::string_view user, std::string_view password);

// True when the finding's password is a dummy: it equals its user, or is a
// placeholder on its own. The password is the part after "user:" in a URL's
// authority or in a `user:password` value, or the value itself when the text
// around it reads "user:" before and "@" after.
bool isDummy(std::string_view text, TextRange range);

} // namespace mulvo::CredentialPair
