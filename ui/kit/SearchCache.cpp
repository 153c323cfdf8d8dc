/*
 * Caches the lowered searchable text of each clip and its NFD form by clip id. Both are worked out
 * on first request, and the whole map is dropped when the watcher's revision changes.
 */
#include "ui/kit/SearchCache.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "base/Unicode.h"
#include "watch/Watcher.h"

namespace mulvo::kit {

SearchCache::SearchCache(Watcher& watcher, QObject* parent) : QObject(parent) {
    // Every entry is cleared at once, so the next request recomputes from the clip as it now is.
    connect(&watcher, &Watcher::revisionChanged, this, &SearchCache::clear);
}

// The view points into a string held by the entry's shared pointer. It stays valid only until the
// next clear.
std::string_view SearchCache::lower(const Clip& clip) { return *entry(clip).lower; }

std::string_view SearchCache::decomposed(const Clip& clip) { return *entry(clip).decomposed; }

const SearchCache::Entry& SearchCache::entry(const Clip& clip) {
    auto found = entries_.find(clip.id);
    if (found != entries_.end()) return found->second;
    auto lower = std::make_shared<const std::string>(clip.searchable());
    std::string decomposed = nfd(*lower);
    // Most texts are already decomposed (all ASCII is): keep one copy then.
    Entry entry{lower, decomposed == *lower ? lower : std::make_shared<const std::string>(std::move(decomposed))};
    return entries_.emplace(clip.id, std::move(entry)).first->second;
}

std::string SearchCache::nfd(std::string_view text) {
    // ASCII is already in NFD, so ICU is skipped for it.
    if (Unicode::isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    // If ICU cannot supply the normalizer, the text comes back unchanged.
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString chars =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Text that is already normalized comes back as an equal copy. entry then sees it equal to the
    // lowered text and shares one string.
    if (normalizer->isNormalized(chars, status) && U_SUCCESS(status)) return std::string(text);
    // The status is reset because ICU functions do nothing when handed a status that already holds
    // a failure.
    status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = normalizer->normalize(chars, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    decomposed.toUTF8String(out);
    return out;
}

} // namespace mulvo::kit
