#pragma once
#include <string>
#include <vector>

#include "CardFixture.h"
#include "app/Paster.h"
#include "store/ClipLog.h"
#include "support/FakePasteSynthesis.h"
#include "support/PngBytes.h"
#include "ui/kit/Thumbnails.h"
#include "ui/menubar/PickerModel.h"
#include "watch/Watcher.h"

namespace mulvo::test {

// A model over fakes with a history the test fills, and the picker's model
// over it.
class PickerTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        picker = std::make_unique<PickerModel>(app->log(), app->watcher());
    }

    static Clip text(std::string body, std::optional<std::string> source = std::nullopt) {
        Clip clip;
        clip.id = Uuid::random();
        clip.text = std::move(body);
        if (source) clip.source = AppRef{*source, std::nullopt};
        return clip;
    }
    static Clip secret(std::string kind, std::string value, std::optional<std::string> masked = std::nullopt) {
        Clip clip = text(std::move(value), "Terminal");
        clip.secretKind = std::move(kind);
        clip.masked = std::move(masked);
        return clip;
    }
    static std::string png(QSize size) { return pngBytes(size); }
    static Clip image(std::string bytes) {
        Clip clip;
        clip.id = Uuid::random();
        clip.kind = ClipKind::image;
        clip.image = SharedBytes(std::move(bytes));
        clip.source = AppRef{"Preview", std::nullopt};
        return clip;
    }

    // Copies the clips, the first given ending up newest, a minute apart.
    void fill(std::vector<Clip> clips) {
        for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip) {
            clock.advance(Seconds(60));
            clip->date = std::chrono::time_point_cast<Date::duration>(clock.now());
            app->log().add(*clip);
        }
        app->watcher().changed();
    }
    // "Note 1" to "Note n", newest first.
    void notes(int count) {
        std::vector<Clip> clips;
        for (int i = 1; i <= count; ++i) clips.push_back(text("Note " + std::to_string(i)));
        fill(clips);
    }
    const Clip& clip(const std::string& title) const {
        for (const Clip& clip : app->log().clips())
            if (clip.title() == title) return clip;
        throw std::runtime_error("no clip " + title);
    }
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (const Clip* clip : picker->listed()) shown.push_back(clip->title());
        return shown;
    }
    std::string selectedTitle() {
        const Clip* clip = picker->selectedClip();
        return clip ? clip->title() : "(none)";
    }

    FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    kit::Thumbnails thumbnails;
    std::unique_ptr<PickerModel> picker;
};

} // namespace mulvo::test
