/*
 * Checks KeyPages::page, which maps a secret's kind text to a service and the page where such keys
 * are managed. Matching ignores case but must start at the first character of the kind. A leading
 * space, a preceding word or a differently spelt name gives no page, as do generic kinds. Any page
 * found must have an https URL.
 */
#include "store/KeyPages.h"

#include <gtest/gtest.h>

namespace mulvo {
namespace {

TEST(KeyPagesTest, LooksUpTheProviderAtTheStartOfTheKind) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"GitHub token", "GitHub"},
        {"AWS access key", "AWS"},
        {"Google API key", "Google Cloud"},
        {"STRIPE SECRET KEY", "Stripe"},
        {"Hugging Face token", "Hugging Face"},
        {"Docker Hub token", "Docker Hub"},
        {"New Relic key", "New Relic"},
        {"crates.io token", "crates.io"},
        {"Fly.io token", "Fly.io"},
        {"Telegram bot token", "Telegram"},
        {"grafana", "Grafana"},
        {"Huggingface token", std::nullopt},
        {"My GitHub token", std::nullopt},
        {" GitHub token", std::nullopt},
        {"", std::nullopt},
        {"API key", std::nullopt},
        {"Password", std::nullopt},
        {"Private key", std::nullopt},
        {"JWT", std::nullopt},
    };
    for (const auto& [kind, service] : cases) {
        const auto page = KeyPages::page(kind);
        // Only service names are compared, so nullopt on both sides also passes.
        EXPECT_EQ(page ? std::optional(page->service) : std::nullopt, service) << kind;
        if (page) {
            EXPECT_TRUE(page->url.starts_with("https://")) << kind;
        }
    }
}

TEST(KeyPagesTest, PagesOfTheProviders) {
    EXPECT_EQ(KeyPages::page("github"), (KeyPages::Page{"GitHub", "https://github.com/settings/tokens"}));
    // Lower-case input still finds the page.
    EXPECT_EQ(KeyPages::page("Telegram")->url, "https://t.me/BotFather");
}

} // namespace
} // namespace mulvo
