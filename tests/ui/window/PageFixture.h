#pragma once
#include <memory>
#include <type_traits>

#include <QApplication>

#include "app/AppModelFixture.h"
#include "store/ClipLog.h"
#include "support/IcuLocale.h"
#include "support/TextRecorder.h"
#include "support/WindowParts.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Thumbnails.h"
#include "ui/window/LeaksPage.h"
#include "ui/window/PageKit.h"
#include "ui/window/TodayPage.h"
#include "watch/Helper.h"
#include "watch/Watcher.h"

namespace mulvo::test {

// One page of the main window over a model of fakes, in a themed window, on
// Thursday 15 January 2026 in Berlin; the test writes the history.
template <class Page>
class PageTest : public AppModelTest {
protected:
    explicit PageTest(AppModel::Environment environment = {}) : app(build(std::move(environment))) {
        useStagedKitResources();
        at(12, 0);
        kit::KitRoot::set(root, Theme::day);
        root.resize(900, 1600);
    }

    void at(int hour, int minute, int day = 15) { clock.setWallClock(wallTime(localDate(2026, 1, day, hour, minute))); }
    static WallTime wallTime(Date date) { return std::chrono::time_point_cast<WallTime::duration>(date); }
    Date now() const { return std::chrono::time_point_cast<Date::duration>(clock.now()); }

    // The page, made at the first call, as the page switch makes it.
    Page& page() {
        if (!page_) {
            page_ = make();
            page_->resize(root.size());
            root.show();
        }
        return *page_;
    }
    // Records a copy `minutesAgo` before now and tells the views.
    Clip add(Clip clip, double minutesAgo = 0) {
        clip.id = Uuid::random();
        clip.date = now() - std::chrono::duration<double>(minutesAgo * 60);
        const Clip stored = *app.log().add(std::move(clip));
        app.watcher().changed();
        return stored;
    }
    // Every text the page draws, its deleted widgets gone first.
    TextRecorder texts() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return TextRecorder(page());
    }
    // Clicks the shown pill titled `title`; false when there is none.
    bool click(const QString& title) {
        for (auto* pill : page().template findChildren<QAbstractButton*>())
            if (pill->isVisibleTo(&page()) && pill->text() == title) {
                pill->click();
                return true;
            }
        return false;
    }

    IcuLocale locale{"en_US", "Europe/Berlin"};
    AppModel& app;
    kit::AppIcons icons{[](std::string_view) { return QIcon(); }};
    kit::Thumbnails thumbnails;
    Helper helper{"/nonexistent/link-service"};
    window::PageKit kit{icons, thumbnails, nullptr, helper};
    QWidget root;

private:
    // Each page with the parts it takes.
    Page* make() {
        const window::Parts parts = windowParts(app);
        if constexpr (std::is_same_v<Page, window::LeaksPage>)
            return new Page(parts.clips, parts.keys, parts.demo, kit, &root);
        else if constexpr (std::is_same_v<Page, window::TodayPage>)
            return new Page(parts.clips, parts.keys, kit, &root);
        else
            return new Page(parts.clips, kit, &root);
    }

    Page* page_ = nullptr;
};

inline Clip plainClip(std::string text, std::optional<std::string> app = "Terminal") {
    Clip clip;
    clip.text = std::move(text);
    if (app) clip.source = AppRef{*app, std::nullopt};
    return clip;
}

inline Clip secretClip(std::string text, std::optional<std::string> masked = "ghp_••••Q9w",
                       std::optional<std::string> app = "Terminal") {
    Clip clip = plainClip(std::move(text), std::move(app));
    clip.secretKind = "GitHub token";
    clip.masked = std::move(masked);
    return clip;
}

} // namespace mulvo::test
