// libFuzzer target for the DER walk of RSA keys and the JWT reader.
// The first byte picks what the rest of the input is fed to.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "store/Base64.h"
#include "store/RsaKeySize.h"
#include "store/TokenInfo.h"

namespace {

using mulvo::fuzz::check;

void walkDer(std::string_view der) {
    const auto bits = mulvo::RsaKeySize::bits(der);
    // A size never exceeds the bytes that were there, and is never zero.
    if (bits) check(*bits > 0 && *bits <= der.size() * 8);
}

// "header JSON \n payload JSON", encoded as a token, so that the claims are reached.
void readClaims(std::string_view rest) {
    const auto split = rest.find('\n');
    const std::string_view header = rest.substr(0, split);
    const std::string_view payload = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    const auto url = [](std::string_view bytes) {
        std::string text;
        mulvo::Base64::append(text, bytes);
        while (!text.empty() && text.back() == '=') text.pop_back();
        for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
        return text;
    };
    const std::string token = url(header) + "." + url(payload) + ".sig";
    if (const auto info = mulvo::TokenInfo::jwt(token)) {
        check(info->title == "JWT" && !info->facts.empty() && info->facts.back().first == "Signed with");
        if (info->expires) (void)mulvo::TokenInfo::timeLeft(*info->expires, mulvo::Date{});
    }
}

// The rest as the body of an RSA block, through the whole private-key reader.
void readRsaBlock(std::string_view body) {
    const std::string text =
        "-----BEGIN RSA PRIVATE KEY-----\n" + std::string(body) + "\n-----END RSA PRIVATE KEY-----\n";
    const auto info = mulvo::TokenInfo::read(text);
    // The body may name another key type; a block always gives its protection fact last.
    check(info && !info->facts.empty() && info->facts.back().first == "Protected");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: walkDer(rest); break;
    case 1: (void)mulvo::TokenInfo::read(rest); break;
    case 2: readClaims(rest); break;
    case 3: readRsaBlock(rest); break;
    }
    return 0;
}
