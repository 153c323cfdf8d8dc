/*
 * Compares UTF-8 texts by their ICU NFC normal forms, and skips ICU when the bytes already match
 * or both texts are pure ASCII.
 */
#include "store/TextEquivalence.h"

#include <algorithm>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace mulvo::TextEquivalence {

namespace {
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::UnicodeString normalized(const icu::Normalizer2& nfc, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = nfc.normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
    // On an ICU error the text normalizes to an empty string.
    return U_SUCCESS(status) ? result : icu::UnicodeString();
}
} // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // ASCII text is its own normal form; two different ASCII texts never match.
    if (isAscii(a) && isAscii(b)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Without the NFC instance, no two differing texts count as equivalent.
    if (U_FAILURE(status)) return false;
    // For example, U+00E9 and U+0065 U+0301 both normalize to U+00E9 and so compare equal.
    return normalized(*nfc, a) == normalized(*nfc, b);
}

} // namespace mulvo::TextEquivalence
