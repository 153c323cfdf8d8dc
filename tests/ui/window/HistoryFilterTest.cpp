#include <gtest/gtest.h>

#include "ui/window/HistoryFilter.h"

namespace mulvo::test {
namespace {

using window::HistoryFilter;

Clip clip(ClipKind kind, bool secret = false, bool pinned = false) {
    Clip c;
    c.kind = kind;
    c.text = "x";
    if (secret) c.secretKind = "Password in URL";
    c.pinned = pinned;
    return c;
}

TEST(HistoryFilter, MatchesByKindWithHushedLinksAmongTheSecrets) {
    const Clip text = clip(ClipKind::text), pinnedText = clip(ClipKind::text, false, true),
               hushed = clip(ClipKind::text, true), link = clip(ClipKind::link),
               linkWithPassword = clip(ClipKind::link, true), image = clip(ClipKind::image),
               file = clip(ClipKind::file);
    struct Row {
        HistoryFilter filter;
        std::vector<bool> expected; // text, pinned text, hushed, link, link with password, image, file
    };
    const Row rows[] = {
        {HistoryFilter::all, {true, true, true, true, true, true, true}},
        {HistoryFilter::secrets, {false, false, true, false, true, false, false}},
        {HistoryFilter::links, {false, false, false, true, false, false, false}},
        {HistoryFilter::images, {false, false, false, false, false, true, false}},
        {HistoryFilter::files, {false, false, false, false, false, false, true}},
        {HistoryFilter::pinned, {false, true, false, false, false, false, false}},
    };
    for (const Row& row : rows) {
        const std::vector<bool> got{
            row.filter.matches(text), row.filter.matches(pinnedText),       row.filter.matches(hushed),
            row.filter.matches(link), row.filter.matches(linkWithPassword), row.filter.matches(image),
            row.filter.matches(file)};
        EXPECT_EQ(got, row.expected) << row.filter.rawValue();
    }
}

TEST(HistoryFilter, RawValuesAndTitles) {
    const std::pair<std::string_view, QString> expected[] = {{"all", "All"},     {"secrets", "Hushed"},
                                                             {"links", "Links"}, {"images", "Images"},
                                                             {"files", "Files"}, {"pinned", "Pinned"}};
    for (std::size_t i = 0; i < HistoryFilter::allCases.size(); ++i) {
        const HistoryFilter filter = HistoryFilter::allCases[i];
        EXPECT_EQ(filter.rawValue(), expected[i].first);
        EXPECT_EQ(filter.title(), expected[i].second);
        EXPECT_EQ(HistoryFilter::fromRawValue(expected[i].first), filter);
    }
    for (std::string_view raw : {"All", "", "secret", "pinned "}) EXPECT_FALSE(HistoryFilter::fromRawValue(raw)) << raw;
}

} // namespace
} // namespace mulvo::test
