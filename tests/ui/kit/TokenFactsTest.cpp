#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "KitResources.h"
#include "store/KeyMaterial.h"
#include "support/ManualClock.h"
#include "ui/kit/ExpiryNote.h"
#include "ui/kit/TokenFacts.h"

namespace mulvo::test {
namespace {

using Role = kit::ExpiryNote::Role;
using Tone = kit::Chip::Tone;

const Date factsNow = dateFromSeconds(1'700'000'000);

std::string token(std::optional<double> expiresIn) {
    std::string payload = R"({"sub":"me")";
    if (expiresIn) payload += ",\"exp\":" + std::to_string(static_cast<std::int64_t>(1'700'000'000 + *expiresIn));
    return jwt(R"({"alg":"HS256","typ":"JWT"})", payload + "}");
}

Clip secretClip(std::string text) {
    Clip clip;
    clip.secretKind = "JSON Web Token";
    clip.text = std::move(text);
    return clip;
}

TEST(TokenTime, ChipAndNoteAtFixedNow) {
    const struct {
        std::optional<double> expiresIn;
        std::optional<kit::Chip::Label> chip;
        std::optional<kit::ExpiryNote::Note> note;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {30, {{"1 min left", Tone::accent}}, {{"Runs out in 1 min", Role::note}}},
        {-300, {{"ran out 5 min ago", Tone::warn}}, {{"Already ran out", Role::danger}}},
        {-10, {{"ran out 1 min ago", Tone::warn}}, {{"Already ran out", Role::danger}}},
        {25 * 3600, {{"1 day left", Tone::accent}}, {{"Runs out in 1 day", Role::note}}},
        {49 * 3600, {{"2 days left", Tone::accent}}, {{"Runs out in 2 days", Role::note}}},
    };
    for (const auto& c : cases) {
        const auto info = TokenInfo::jwt(token(c.expiresIn));
        ASSERT_TRUE(info);
        const double in = c.expiresIn.value_or(0);
        EXPECT_EQ(kit::TokenFacts::chip(*info, factsNow), c.chip) << in;
        EXPECT_EQ(kit::ExpiryNote::note(secretClip(token(c.expiresIn)), factsNow), c.note) << in;
    }
}

TEST(TokenTime, NoteOnlyForASecretsToken) {
    const std::string valid = token(3 * 3600);
    const kit::ExpiryNote::Note inThree{"Runs out in 3 h", Role::note};
    EXPECT_EQ(kit::ExpiryNote::note(secretClip("Bearer " + valid), factsNow), inThree);
    EXPECT_EQ(kit::ExpiryNote::note(secretClip(" \n\t" + valid + "\n \n"), factsNow), inThree);
    Clip plain = secretClip(valid);
    plain.secretKind.reset();
    EXPECT_EQ(kit::ExpiryNote::note(plain, factsNow), std::nullopt);
    Clip textless = secretClip(valid);
    textless.text.reset();
    EXPECT_EQ(kit::ExpiryNote::note(textless, factsNow), std::nullopt);
    EXPECT_EQ(kit::ExpiryNote::note(secretClip("-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbg==\n"), factsNow),
              std::nullopt);
}

class TokenFactsWidget : public testing::Test {
protected:
    TokenFactsWidget() { useStagedKitResources(); }

    // Laid out at `width`, as a parent gives it its width and asks the height.
    static void layOut(QWidget& widget, int width) {
        widget.resize(width, widget.heightForWidth(width));
        widget.show();
        QCoreApplication::processEvents();
    }

    ManualClock clock{WallTime(std::chrono::seconds(1'700'000'000))};
};

TEST_F(TokenFactsWidget, EmptyFactsKeepThePaddingAndALongValueWrapsBesideTheLabels) {
    TokenInfo bare{"JWT", {}, std::nullopt};
    kit::TokenFacts empty(bare, clock);
    layOut(empty, 300);
    EXPECT_EQ(empty.timeChip(), nullptr);
    const int header = empty.sizeHint().height() - 2 * kit::TokenFacts::padding;
    EXPECT_GT(header, 10);
    EXPECT_LT(header, 30);

    const std::string scopes(2000, 'x');
    TokenInfo info{"JWT", {{"Scopes", scopes}, {"Subject", "me"}}, dateFromSeconds(1'700'000'030)};
    kit::TokenFacts facts(info, clock);
    layOut(facts, 320);
    ASSERT_NE(facts.timeChip(), nullptr);
    EXPECT_EQ(facts.timeChip()->text(), "1 min left");
    ASSERT_EQ(facts.labels().size(), 2u);
    for (const QLabel* label : facts.labels()) {
        EXPECT_EQ(label->geometry().left(), 12);
        EXPECT_EQ(label->width(), kit::TokenFacts::labelWidth);
    }
    const QWidget* value = facts.values()[0];
    EXPECT_EQ(value->geometry().left(), 12 + kit::TokenFacts::labelWidth + 10);
    EXPECT_LE(value->geometry().right(), 320 - 12);
    EXPECT_GT(value->height(), 10 * facts.values()[1]->height()) << "wrapped onto many lines";
    EXPECT_EQ(facts.values()[0]->text().toStdString(), scopes);
    EXPECT_GE(facts.values()[1]->geometry().top(), value->geometry().bottom());
    EXPECT_GE(facts.height(), facts.values()[1]->geometry().bottom() + 12);
}

TEST_F(TokenFactsWidget, NoteHidesForAnythingButAToken) {
    kit::ExpiryNote note(clock);
    note.setClip(secretClip(token(-60)));
    EXPECT_FALSE(note.isHidden());
    EXPECT_GT(note.sizeHint().width(), 0);
    note.setClip(secretClip("hunter2"));
    EXPECT_TRUE(note.isHidden());
}

} // namespace
} // namespace mulvo::test
