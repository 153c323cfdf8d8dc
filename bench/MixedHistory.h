#pragma once
// A full history of 2000 clips over the model's test fakes, for the benchmarks
// of the views that search it: mostly texts of 20 to 400 bytes, links, 15 %
// secrets, a few texts of 10 KB and 20 images; or, heavy, 2000 texts of 50 KB.
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/Paster.h"
#include "store/ClipLog.h"
#include "support/FakePasteSynthesis.h"
#include "support/FakeServices.h"
#include "support/PngBytes.h"
#include "watch/Watcher.h"

namespace mulvo::bench {

constexpr const char* vocabulary[] = {"the",     "release", "build",   "deploy", "github",  "hub",    "git",   "commit",
                                      "merge",   "branch",  "meeting", "notes",  "anna",    "budget", "plan",  "server",
                                      "restart", "docker",  "compose", "config", "token",   "review", "lunch", "friday",
                                      "invoice", "total",   "order",   "ticket", "address", "street", "kafé",  "naïve",
                                      "résumé",  "über",    "straße",  "image",  "report",  "draft",  "final", "copy"};

inline std::string words(std::mt19937& random, std::size_t bytes) {
    std::uniform_int_distribution<std::size_t> pick(0, std::size(vocabulary) - 1);
    std::string text;
    while (text.size() < bytes) {
        if (!text.empty()) text += random() % 9 == 0 ? ".\n" : " ";
        text += vocabulary[pick(random)];
    }
    return text;
}

// The model over fakes, its history filled with 2000 clips, newest first.
struct MixedHistory : test::FakeModel {
    enum class Mix { realistic, heavy };

    explicit MixedHistory(Mix mix) : FakeModel(MULVO_SOURCE_DIR "/resources") {
        std::mt19937 random(7);
        const std::string picture = test::pngBytes({64, 48});
        const char* apps[] = {"Terminal", "Firefox", "Notes", "Text Editor", "Chat"};
        for (int i = 0; i < 2000; ++i) {
            Clip clip;
            clip.id = Uuid::random();
            clip.date = dateFromSeconds(1'700'000'000 + i);
            clip.source = AppRef{apps[random() % std::size(apps)], std::nullopt};
            const unsigned roll = random() % 100;
            if (mix == Mix::heavy) {
                clip.text = words(random, std::size_t{50} * 1024);
            } else if (i % 100 == 0) {
                clip.kind = ClipKind::image;
                clip.image = SharedBytes(picture);
            } else if (i % 200 == 1) {
                clip.text = words(random, std::size_t{10} * 1024);
            } else if (roll < 15) {
                clip.text = "ghp_" + std::to_string(random()) + "SECRETvalue";
                clip.secretKind = roll < 8 ? "GitHub token" : "Password";
                clip.masked = "ghp_••••";
            } else if (roll < 30) {
                clip.kind = ClipKind::link;
                clip.text = "https://example.org/" + words(random, 30);
            } else {
                clip.text = words(random, 20 + random() % 380);
            }
            app->log().add(std::move(clip));
        }
        app->watcher().changed();
    }

    test::FakePasteSynthesis synthesis;
    Paster paster{synthesis};
};

} // namespace mulvo::bench
