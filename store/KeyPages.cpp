/*
 * Maps a secret's kind to the service and page where its keys are managed, by matching the
 * lower-cased kind against a fixed table of lower-case prefixes. The table is sorted once, longest
 * prefix first, and the first row whose prefix begins the kind decides the answer; its address
 * must pass a check before it is returned.
 */
#include "store/KeyPages.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/Unicode.h"

namespace mulvo::KeyPages {

namespace {

// One table entry: the lower-case prefix matched against the kind, the service name shown, and the
// address of its key page.
struct Row {
    std::string_view prefix;
    std::string_view service;
    std::string_view address;
};

// Prefixes are lower case because page() compares them with the lowered kind.
constexpr std::array<Row, 45> rows{{
    {"github", "GitHub", "https://github.com/settings/tokens"},
    {"gitlab", "GitLab", "https://gitlab.com/-/user_settings/personal_access_tokens"},
    {"stripe", "Stripe", "https://dashboard.stripe.com/apikeys"},
    {"openai", "OpenAI", "https://platform.openai.com/api-keys"},
    {"anthropic", "Anthropic", "https://console.anthropic.com/settings/keys"},
    {"aws", "AWS", "https://console.aws.amazon.com/iam/home#/security_credentials"},
    {"slack", "Slack", "https://api.slack.com/apps"},
    {"vercel", "Vercel", "https://vercel.com/account/tokens"},
    {"netlify", "Netlify", "https://app.netlify.com/user/applications#personal-access-tokens"},
    {"cloudflare", "Cloudflare", "https://dash.cloudflare.com/profile/api-tokens"},
    {"hugging face", "Hugging Face", "https://huggingface.co/settings/tokens"},
    {"npm", "npm", "https://www.npmjs.com/settings/tokens"},
    {"google", "Google Cloud", "https://console.cloud.google.com/apis/credentials"},
    {"twilio", "Twilio", "https://console.twilio.com/us1/account/keys-credentials/api-keys"},
    {"sendgrid", "SendGrid", "https://app.sendgrid.com/settings/api_keys"},
    {"discord", "Discord", "https://discord.com/developers/applications"},
    {"digitalocean", "DigitalOcean", "https://cloud.digitalocean.com/account/api/tokens"},
    {"heroku", "Heroku", "https://dashboard.heroku.com/account/applications"},
    {"sentry", "Sentry", "https://sentry.io/settings/account/api/auth-tokens/"},
    {"linear", "Linear", "https://linear.app/settings/api"},
    {"notion", "Notion", "https://www.notion.so/my-integrations"},
    {"datadog", "Datadog", "https://app.datadoghq.com/organization-settings/api-keys"},
    {"pypi", "PyPI", "https://pypi.org/manage/account/token/"},
    {"docker hub", "Docker Hub", "https://app.docker.com/settings/personal-access-tokens"},
    {"mailgun", "Mailgun", "https://app.mailgun.com/settings/api_security"},
    {"shopify", "Shopify", "https://partners.shopify.com/"},
    {"figma", "Figma", "https://www.figma.com/developers/api#access-tokens"},
    {"doppler", "Doppler", "https://dashboard.doppler.com/workplace/tokens"},
    {"groq", "Groq", "https://console.groq.com/keys"},
    {"perplexity", "Perplexity", "https://www.perplexity.ai/settings/api"},
    {"cohere", "Cohere", "https://dashboard.cohere.com/api-keys"},
    {"telegram", "Telegram", "https://t.me/BotFather"},
    {"rubygems", "RubyGems", "https://rubygems.org/profile/api_keys"},
    {"crates.io", "crates.io", "https://crates.io/settings/tokens"},
    {"postman", "Postman", "https://go.postman.co/settings/me/api-keys"},
    {"fly.io", "Fly.io", "https://fly.io/user/personal_access_tokens"},
    {"atlassian", "Atlassian", "https://id.atlassian.com/manage-profile/security/api-tokens"},
    {"dropbox", "Dropbox", "https://www.dropbox.com/developers/apps"},
    {"mapbox", "Mapbox", "https://account.mapbox.com/access-tokens/"},
    {"airtable", "Airtable", "https://airtable.com/create/tokens"},
    {"square", "Square", "https://developer.squareup.com/apps"},
    {"new relic", "New Relic", "https://one.newrelic.com/api-keys"},
    {"snyk", "Snyk", "https://app.snyk.io/account"},
    {"pulumi", "Pulumi", "https://app.pulumi.com/account/tokens"},
    {"grafana", "Grafana", "https://grafana.com/profile/api-keys"},
}};

// Longest prefix first, so that a prefix that begins another is tried after it.
const std::vector<Row>& sortedRows() {
    // Built once, on the first call, as a function-local static.
    static const std::vector<Row> sorted = [] {
        std::vector<Row> copy(rows.begin(), rows.end());
        std::stable_sort(copy.begin(), copy.end(), [](const Row& a, const Row& b) {
            // Ordered by grapheme count rather than bytes; the prefixes here are ASCII, so both
            // agree. Ties keep table order, and a 12-character prefix is tried before a
            // 6-character one.
            return Unicode::graphemeCount(a.prefix) > Unicode::graphemeCount(b.prefix);
        });
        return copy;
    }();
    return sorted;
}

// A secure web address with a host and no characters that need escaping.
bool isWebAddress(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    // The scheme alone, with nothing after it, is rejected.
    if (!address.starts_with(scheme) || address.size() == scheme.size()) return false;
    return std::none_of(address.begin(), address.end(), [](char c) {
        // Rejects space and control bytes, DEL, and every byte of a non-ASCII character.
        return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F;
    });
}

} // namespace

std::optional<Page> page(std::string_view kind) {
    // Lowering once lets the one table of lower-case prefixes match a kind written in any casing.
    const std::string lowered = Unicode::lower(kind);
    for (const Row& row : sortedRows()) {
        // Only the start of the kind is compared, so a provider name later in the text does not
        // match.
        if (!std::string_view(lowered).starts_with(row.prefix)) continue;
        // The first matching row is final: a failing address gives absent instead of trying a
        // shorter prefix.
        if (!isWebAddress(row.address)) return std::nullopt;
        return Page{std::string(row.service), std::string(row.address)};
    }
    return std::nullopt;
}

} // namespace mulvo::KeyPages
