/*
 * Maps each Page value to a newly built page widget and hands each page only the parts of Parts
 * and PageKit it uses. The caller owns the returned widget.
 */
#include "ui/window/Pages.h"

#include "ui/settings/SettingsPage.h"
#include "ui/window/HistoryPage.h"
#include "ui/window/LeaksPage.h"
#include "ui/window/ShellPage.h"
#include "ui/window/TodayPage.h"

namespace mulvo::window {

QWidget* makePage(Page page, const Parts& parts, const PageKit& kit, const settings::Services& settings) {
    const ClipParts& clips = parts.clips;
    switch (page) {
    case Page::today: return new TodayPage(clips, parts.keys, kit);
    case Page::leaks: return new LeaksPage(clips, parts.keys, parts.demo, kit);
    case Page::history: return new HistoryPage(clips, kit);
    case Page::shell:
        return new ShellPage(
            {clips.ui, clips.watcher, clips.clock, parts.storage, parts.shellHooks, parts.historyScanner});
    case Page::settings:
        return new settings::SettingsPage(clips.preferences, clips.ui, clips.watcher, clips.log, settings);
    }
    // Reached only for a Page value outside the listed cases. Falling back to the Today page means
    // every path returns a widget.
    return new TodayPage(clips, parts.keys, kit);
}

} // namespace mulvo::window
