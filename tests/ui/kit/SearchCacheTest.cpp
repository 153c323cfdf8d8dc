#include <gtest/gtest.h>

#include "app/AppModelFixture.h"
#include "ui/kit/SearchCache.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

Clip textClip(std::string text, std::optional<std::string> source = std::nullopt) {
    Clip clip;
    clip.id = Uuid::random();
    clip.text = std::move(text);
    if (source) clip.source = AppRef{*source, std::nullopt};
    return clip;
}

class SearchCacheTest : public AppModelTest {};

TEST_F(SearchCacheTest, LowerIsTheSearchableTextAndDecomposedItsNfd) {
    AppModel& app = build();
    kit::SearchCache cache(app.watcher());
    Clip secret = textClip("ghp_SECRET");
    secret.secretKind = "GitHub Token";
    const struct {
        Clip clip;
        std::string decomposed;
    } cases[] = {
        {textClip("Git HUB", "Terminal"), "git hub terminal"},
        {textClip("CAF\u00c9"), "cafe\u0301"},                  // precomposed, lowered, split
        {textClip("cafe\u0301"), "cafe\u0301"},                 // already decomposed
        {textClip("\u1e9e STRA\u00dfE"), "\u00df stra\u00dfe"}, // capital sharp s
        {secret, "github token secret"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cache.lower(c.clip), c.clip.searchable()) << c.decomposed;
        EXPECT_EQ(cache.decomposed(c.clip), c.decomposed);
    }
}

TEST_F(SearchCacheTest, AnEditedClipShowsOnlyAfterTheRevisionMoves) {
    AppModel& app = build();
    kit::SearchCache cache(app.watcher());
    Clip clip = textClip("first");
    EXPECT_EQ(cache.lower(clip), "first");
    clip.source = AppRef{"Notes", std::nullopt};
    EXPECT_EQ(cache.lower(clip), "first");
    app.watcher().changed();
    EXPECT_EQ(cache.lower(clip), "first notes");
    EXPECT_EQ(cache.decomposed(clip), "first notes");
}

} // namespace
} // namespace mulvo::test
