#include <algorithm>

#include "base/Unicode.h"
#include "engine/SecretScanner.h"

namespace mulvo {

namespace {

constexpr std::string_view bullet = "\u2022";

// Line feeds read as blanks; blanks and tabs (not line breaks) trimmed from both ends.
std::string normalised(std::string_view secret) {
    std::string text(secret);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return std::string(Unicode::trimBlanks(text));
}

std::string bullets(std::size_t count) {
    std::string out;
    out.reserve(count * bullet.size());
    for (std::size_t i = 0; i < count; ++i) out += bullet;
    return out;
}

std::size_t headLength(std::string_view text, const std::vector<std::string_view>& characters) {
    for (const std::string& prefix : SecretScanner::knownPrefixes()) {
        if (text.starts_with(prefix)) return std::min<std::size_t>(Unicode::graphemeCount(prefix), 16);
    }
    const std::size_t window = std::min<std::size_t>(characters.size(), 9);
    for (std::size_t i = 0; i < window; ++i) {
        if (characters[i] == "_" || characters[i] == "-") return i < 2 ? 4 : i + 1;
    }
    return 4;
}

std::string joined(const std::vector<std::string_view>& characters, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += characters[i];
    return out;
}

} // namespace

const std::vector<std::string>& SecretScanner::knownPrefixes() {
    // Longer prefixes stand before the shorter ones they begin with.
    static const std::vector<std::string> prefixes{"github_pat_",   "sk-ant-admin01-",
                                                   "sk-ant-api03-", "sk-ant-",
                                                   "sk-proj-",      "sk-svcacct-",
                                                   "sk_live_",      "sk_test_",
                                                   "rk_live_",      "rk_test_",
                                                   "pk_live_",      "pk_test_",
                                                   "whsec_",        "dckr_pat_",
                                                   "lin_api_",      "glpat-",
                                                   "gldt-",         "glptt-",
                                                   "xoxb-",         "xoxp-",
                                                   "xoxa-",         "xoxe-",
                                                   "xoxs-",         "xapp-",
                                                   "shpat_",        "shpss_",
                                                   "shppa_",        "shpca_",
                                                   "sq0atp-",       "sq0csp-",
                                                   "EAAA",          "dop_v1_",
                                                   "doo_v1_",       "dor_v1_",
                                                   "glsa_",         "glc_",
                                                   "npm_",          "pypi-",
                                                   "hf_",           "api_org_",
                                                   "ghp_",          "gho_",
                                                   "ghu_",          "ghs_",
                                                   "ghr_",          "AKIA",
                                                   "ASIA",          "AIza",
                                                   "ya29.",         "SG.",
                                                   "ntn_",          "secret_",
                                                   "key-",          "hvs.",
                                                   "hvb.",          "dp.st.",
                                                   "dp.pt.",        "sntrys_",
                                                   "sntryu_",       "rnd_",
                                                   "nfp_",          "fo1_",
                                                   "pscale_tkn_",   "pul-",
                                                   "-----BEGIN ",   "eyJ"};
    return prefixes;
}

std::string SecretScanner::mask(std::string_view secret) {
    const std::string text = normalised(secret);
    const std::vector<std::string_view> characters = Unicode::graphemes(text);
    const std::size_t n = characters.size();
    if (n < 8) return bullets(std::max<std::size_t>(4, n));
    if (n < 14) return joined(characters, 0, 2) + bullets(n - 4) + joined(characters, n - 2, n);
    const std::size_t head = std::min(headLength(text, characters), n - 8);
    const std::size_t hidden = std::max<std::size_t>(3, std::min(n - head - 4, 32 - head));
    return joined(characters, 0, head) + bullets(hidden) + joined(characters, n - 4, n);
}

} // namespace mulvo
