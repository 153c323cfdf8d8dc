// Realistic lines with and without tokens, scanned by the shipped rule set and
// every built-in detector. In a line, «aN» stands for N random characters of a
// class (see `alphabet`), made at run time so that no key sits in the sources,
// and [[...]] marks the secret a finding must cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/SecretScanner.h"
#include "resources/ShippedRules.h"

namespace mulvo {
namespace {

const SecretScanner& loadedScanner() {
    static const std::unique_ptr<SecretScanner> instance = SecretScanner::load(shipped::rulesFile());
    return *instance;
}

std::string_view alphabet(char name) {
    switch (name) {
    case 'a': return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    case 'h': return "0123456789abcdef";
    case 'd': return "0123456789";
    case 'L': return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    case 'u': return "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    case 'w': return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    case 'b': return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    case 'B': return "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"; // base58
    case 'U': return "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";                           // base32
    case 'c': return "qpzry9x8gf2tvdw0s3jn54khce6mua7l";                           // bech32
    default: return "";
    }
}

struct TemplateLine {
    std::string text;
    std::optional<TextRange> secret;
};

// Expands «xN» and takes out the [[ ]] marks.
TemplateLine expandTemplate(std::string_view templ, unsigned seed) {
    std::mt19937 random(seed);
    TemplateLine line;
    const std::string_view open = "\u00ab", close = "\u00bb";
    for (std::size_t i = 0; i < templ.size();) {
        if (templ.substr(i).starts_with("[[")) {
            line.secret = TextRange{line.text.size(), 0};
            i += 2;
        } else if (templ.substr(i).starts_with("]]")) {
            line.secret->end = line.text.size();
            i += 2;
        } else if (templ.substr(i).starts_with(open)) {
            const std::size_t end = templ.find(close, i);
            const std::string_view chars = alphabet(templ[i + open.size()]);
            const int count = std::stoi(std::string(templ.substr(i + open.size() + 1, end - i - open.size() - 1)));
            for (int k = 0; k < count; ++k) line.text += chars[random() % chars.size()];
            i = end + close.size();
        } else {
            line.text += templ[i++];
        }
    }
    return line;
}

struct TokenCase {
    const char* templ; // a positive case marks its secret with [[ ]]
};

// A finding covers the secret when it holds all of it and at most a few bytes more.
bool covers(const SecretMatch& match, TextRange secret) {
    return match.range.start <= secret.start && secret.end <= match.range.end &&
           match.range.size() - secret.size() <= 4;
}

const TokenCase tokenCases[] = {
    // Tokens on their own, their prefix the only sign.
    {"[[sk-or-v1-«h64»]]"},
    {"[[lsv2_pt_«h32»_«h10»]]"},
    {"[[pcsk_«a5»_«a63»]]"},
    {"[[r8_«a37»]]"},
    {"[[xai-«a80»]]"},
    {"[[gsk_«a52»]]"},
    {"[[sk-ant-api03-«w93»AA]]"},
    {"[[hf_«L34»]]"},
    {"[[phx_«a43»]]"},
    {"[[glsa_«a32»_«h8»]]"},
    {"[[sntryu_«h64»]]"},
    {"[[FLWSECK-«h32»-X]]"},
    {"[[rk_live_«a99»]]"},
    {"[[key-«h32»]]"},
    {"[[re_«a8»_«a24»]]"},
    {"[[mlsn.«h64»]]"},
    {"[[SG.«w22».«w43»]]"},
    {"[[bkua_«h40»]]"},
    {"[[CCIPAT_«a22»_«h40»]]"},
    {"[[npm_«a36»]]"},
    {"[[dckr_pat_«w27»]]"},
    {"[[squ_«h40»]]"},
    {"[[figd_«w40»]]"},
    {"[[ntn_«d11»«a35»]]"},
    {"[[rnd_«a32»]]"},
    {"[[syt_«a12»_«a20»_«a6»]]"},
    {"[[nsec1«c58»]]"},
    {"[[xprv9s21ZrQH143K«B95»]]"},
    {"[[xoxb-«d12»-«d13»-«a24»]]"},
    {"the new key is [[gsk_«a52»]], please rotate the old one"},
    // Tokens where they are pasted.
    {"curl -u [[sk_live_«a24»]]: https://api.stripe.com/v1/charges"},
    {"curl https://api.telegram.org/bot[[«d10»:AA«w33»]]/getMe"},
    {"curl -u \"$CI_USER:[[glpat-«w20»]]\" https://gitlab.example.org/api/v4/projects"},
    {"https://acct.blob.core.windows.net/c/"
     "f.txt?sv=2022-11-02&sp=r&se=2025-01-01T00:00:00Z&spr=https&sig=[[«a43»%3D]]"},
    {"otpauth://totp/Example:alice@example.org?secret=[[«U32»]]&issuer=Example"},
    {"PrivateKey = [[«b43»=]]"},
    {"{\"secret\": \"$X\", \"access_token\": \"[[«a40»]]\"}"},
    {"[[https://contoso.webhook.office.com/webhookb2/«h8»-«h4»-«h4»-«h4»-«h12»@«h8»-«h4»-«h4»-«h4»-«h12»/"
     "IncomingWebhook/«h32»/«h8»-«h4»-«h4»-«h4»-«h12»]]"},
    // References, not secrets.
    {"password: !secret mqtt_password"},
    {"db_password: !vault |"},
    {"  token: ${{ secrets.DEPLOY_TOKEN }}"},
    {"const apiKey = process.env.OPENAI_API_KEY;"},
    {"api_key = os.environ[\"STRIPE_SECRET_KEY\"]"},
    {"if (password.length < 12) return false;"},
    {"openssl enc -aes-256-cbc -pass env:BACKUP_PASS -in a -out b"},
    {"DB_PASSWORD_FILE=file:/run/secrets/db_password"},
    {"password = <redacted>"},
    {"password: ****"},
    // Public material.
    {"echo 'SGVsbG8gd29ybGQsIHRoaXMgaXMgYSBwbGFpbiBzZW50ZW5jZSBvZiB0ZXh0Lg=='"},
    {"data: eyJuYW1lIjoiYWxpY2UiLCJyb2xlIjoiYWRtaW4iLCJ0ZWFtIjoib3BzIn0="},
    {"ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI«b43» alice@laptop"},
    {"256 SHA256:«b43» alice@laptop (ED25519)"},
    {"age1«c58»"},
    {"bc1q«c38»"},
    {"go.opencensus.io v0.24.0 h1:«b43»="},
    {"\"integrity\": \"sha512-«b86»==\""},
    {"digest: «b43»="},
    {"$2b$12$«b53»"},
    {"$argon2id$v=19$m=65536,t=3,p=4$«b22»$«b43»"},
    {"$6$rounds=5000$«b16»$«b86»"},
    {"SCRAM-SHA-256$4096:«b24»$«b44»:«b44»"},
    {"pk_live_«a99»"},
    {"npub1«c58»"},
    // Vendors' documented example keys.
    {"AKIAIOSFODNN7EXAMPLE"},
    {"wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
    {"aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
    {"AccountKey=Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw=="},
    // Dummy credentials that rules report without the URL detector's checks.
    {"DATABASE_URL=postgres://postgres:postgres@localhost:5432/app"},
    {"DATABASE_URL=postgresql://user:password@localhost/app"},
    {"redis://default:changeme@localhost:6379"},
    {"curl -u admin:password http://localhost:8080"},
};

TEST(TokenCases, FoundWithTheirSpansAndNothingInOrdinaryLines) {
    std::size_t positives = 0, found = 0, negatives = 0, alarms = 0;
    unsigned seed = 14;
    for (const TokenCase& c : tokenCases) {
        const TemplateLine line = expandTemplate(c.templ, ++seed);
        const std::vector<SecretMatch> matches = loadedScanner().scan(line.text);
        if (line.secret) {
            ++positives;
            const bool hit = std::any_of(matches.begin(), matches.end(),
                                         [&](const SecretMatch& m) { return covers(m, *line.secret); });
            found += hit;
            EXPECT_TRUE(hit) << "missed: " << line.text
                             << (matches.empty() ? "" : "\n  found " + matches[0].value + " by " + matches[0].ruleID);
        } else {
            ++negatives;
            alarms += !matches.empty();
            EXPECT_TRUE(matches.empty()) << "false alarm: " << line.text << "\n  " << matches[0].value << " by "
                                         << matches[0].ruleID;
        }
    }
    std::cout << "recall " << found << "/" << positives << ", false alarms " << alarms << "/" << negatives << "\n";
}

} // namespace
} // namespace mulvo
