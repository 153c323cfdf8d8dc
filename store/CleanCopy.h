#pragma once
#include <span>
#include <string>
#include <string_view>

#include "engine/SecretMatch.h"

// The copy of a text with its secrets replaced by placeholders named after their kinds.
// Matches must come from scanning that very text: their ranges are byte offsets into it.
namespace mulvo::CleanCopy {

// "API key" gives "<API_KEY>"; a kind with no letters or numbers gives "<SECRET>".
std::string placeholder(std::string_view kind);

// The text with every usable match replaced by its placeholder, the last one first.
// A match that is empty, runs past the end of the text, or overlaps one already
// replaced is left out.
std::string clean(std::string_view text, std::span<const SecretMatch> matches);

// True when more than 11 characters of the trimmed text lie outside the matches,
// so that a copy without the keys is worth offering.
bool isMixed(std::string_view text, std::span<const SecretMatch> matches);

} // namespace mulvo::CleanCopy
