#include <gtest/gtest.h>

#include "PickerFixture.h"
#include "app/AppModel.h"

namespace mulvo::test {
namespace {

using Titles = std::vector<std::string>;

class PickerSearchTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        Clip pinned = text("Pinned note");
        pinned.pinned = true;
        fill({text("git push origin main", "Terminal"), text("see github.com/mulvo"), pinned,
              secret("GitHub token", "ghp_valueOnlyHere123"), image(png({4, 3})), text("an image of a cat"),
              text("Caf\u00e9 au lait"), text("cafe\u0301 noir"), secret("Password", "hunter2")});
    }
    Titles search(const std::string& query) {
        picker->setQuery(query);
        return titles();
    }
};

TEST_F(PickerSearchTest, KeepsClipsHoldingEveryWord) {
    const Titles unfiltered = {"Pinned note", "git push origin main", "see github.com/mulvo", "GitHub token",
                               "Image",       "an image of a cat",    "Caf\u00e9 au lait",    "cafe\u0301 noir",
                               "Password"};
    const struct {
        const char* query;
        Titles titles;
    } cases[] = {
        {"", unfiltered},
        {"   ", unfiltered},
        {"GIT PUSH", {"git push origin main"}},
        {"push git", {"git push origin main"}},
        {"gitpush", {}},
        {"originmain", {}},
        {"github", {"see github.com/mulvo", "GitHub token"}},
        {"ghp_valueOnlyHere123", {}},
        {"hunter2", {}},
        {"secret", {"GitHub token", "Password"}},
        {"image", {"Image", "an image of a cat"}},
        {"terminal token", {"GitHub token"}},
        {"caf\u00e9", {"Caf\u00e9 au lait", "cafe\u0301 noir"}},
        {"cafe\u0301", {"Caf\u00e9 au lait", "cafe\u0301 noir"}},
        {"CAF\u00c9 NOIR", {"cafe\u0301 noir"}},
        {"au\u00a0lait", {}}, // a no-break space is no separator
        {"zzzz", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(search(c.query), c.titles) << '"' << c.query << '"';
}

TEST_F(PickerSearchTest, TwoWordsRunTogetherStillMatch) {
    fill({text("gitpush --force")});
    EXPECT_EQ(search("push git"), (Titles{"gitpush --force", "git push origin main"}));
}

TEST_F(PickerTest, AnEmptyHistoryListsNothingAndSelectsNothing) {
    for (const char* query : {"", "  ", "a"}) {
        picker->setQuery(query);
        EXPECT_TRUE(picker->listed().empty());
        EXPECT_FALSE(picker->selectedIndex());
        picker->moveDown();
        EXPECT_FALSE(picker->selected());
    }
}

TEST_F(PickerTest, TheSelectionFollowsItsClipThroughHistoryChanges) {
    const struct Case {
        const char* name;
        std::function<void()> act;
        std::string selected;
        std::size_t index;
    } cases[] = {
        {"opening selects the first", [] {}, "Note 1", 0},
        {"down and up move one",
         [this] {
             picker->moveDown();
             picker->moveDown();
             picker->moveUp();
         },
         "Note 2", 1},
        {"up at the top stays", [this] { picker->moveUp(); }, "Note 1", 0},
        {"down at the end stays",
         [this] {
             for (int i = 0; i < 6; ++i) picker->moveDown();
         },
         "Note 5", 4},
        {"a click selects that clip", [this] { picker->select(clip("Note 4").id); }, "Note 4", 3},
        {"pinning the selected clip keeps it at its new place",
         [this] {
             picker->select(clip("Note 3").id);
             app->togglePin(clip("Note 3"));
         },
         "Note 3", 0},
        {"a new copy keeps the selection on its clip",
         [this] {
             picker->moveDown();
             fill({text("Newer")});
         },
         "Note 2", 2},
        {"deleting the selected last selects the new last",
         [this] {
             picker->select(clip("Note 5").id);
             app->remove(clip("Note 5"));
         },
         "Note 4", 3},
        {"a deletion elsewhere selects the clip at its place",
         [this] {
             picker->select(clip("Note 2").id);
             app->remove(clip("Note 2"));
         },
         "Note 3", 1},
        {"an edit of the query selects the first result",
         [this] {
             picker->select(clip("Note 4").id);
             picker->setQuery("note");
         },
         "Note 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->log().removeAll(false);
        notes(5);
        picker->open();
        c.act();
        EXPECT_EQ(selectedTitle(), c.selected);
        EXPECT_EQ(picker->selectedIndex(), c.index);
    }
}

TEST_F(PickerTest, OpeningEmptiesTheQueryAndCountsUp) {
    notes(3);
    picker->setQuery("note 3");
    const int before = picker->opened();
    picker->open();
    EXPECT_EQ(picker->query(), "");
    EXPECT_EQ(picker->opened(), before + 1);
    EXPECT_EQ(titles(), (Titles{"Note 1", "Note 2", "Note 3"}));
    EXPECT_EQ(selectedTitle(), "Note 1");
}

} // namespace
} // namespace mulvo::test
