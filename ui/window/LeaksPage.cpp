/*
 * Builds the Overheard page: a header column with a title that sums up the log, and a content
 * column with status notes, one LeakCard per secret that has readers, and an explanation. refresh
 * empties and refills both columns from the clip log. It runs once in the constructor and again on
 * every revisionChanged from the watcher. Old widgets are hidden and deleted later, so a refresh
 * set off by a click inside a card (Delete) does not destroy that card while its click is still
 * being handled.
 */
#include "ui/window/LeaksPage.h"

#include <algorithm>

#include <QVBoxLayout>

#include "store/ClipLog.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/Words.h"
#include "ui/scaffold/EmptyNote.h"
#include "ui/scaffold/PageScroll.h"
#include "ui/scaffold/PageTitle.h"
#include "ui/window/LeakCard.h"
#include "watch/Helper.h"
#include "watch/Watcher.h"

namespace mulvo::window {
namespace {

constexpr int explanationTop = 10;

QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Empties the layout. Its widgets go later: the page is read again from
// within a click of one of them ("Delete").
void clear(QLayout& layout) {
    // takeAt(0) is called until it returns null. Each layout item is deleted at once, but its
    // widget only later.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// Builds the block that always ends the page: a group label over the wrapped explanation text.
QWidget* howItHears() {
    auto* widget = new QWidget;
    QVBoxLayout* stack = column(widget, 8);
    stack->setContentsMargins(0, explanationTop, 0, 0);
    stack->addWidget(new kit::GroupLabel(QStringLiteral("How Mulvo hears them")));
    auto* text = new kit::InkLabel(QString::fromLatin1(LeaksPage::explanation), kit::Font::ui(13), &Theme::ink3);
    text->setWordWrap(true);
    stack->addWidget(text);
    return widget;
}

} // namespace

// The first rule that holds wins. For example, 0 flagged and 2 listed give "Nobody kept a copy.";
// 0 listed with `unknown` set give the not-known line; a nonzero flagged count is worded by
// kit::Words::plural, followed by " overheard.".
QString LeaksPage::title(std::size_t flagged, std::size_t listed, bool unknown) {
    // Cards of readers that looked away stand below: someone did listen.
    if (flagged == 0 && listed > 0) return QStringLiteral("Nobody kept a copy.");
    if (flagged == 0 && unknown) return QStringLiteral("Not known yet whether anyone listened in.");
    if (flagged == 0) return QStringLiteral("Nobody listened in.");
    return QString::fromStdString(
               kit::Words::plural(static_cast<std::int64_t>(flagged), "secret was", "secrets were")) +
           QStringLiteral(" overheard.");
}

// Keeps the log's order and copies only secret clips with at least one reader, so the cards below
// show only clips that something read.
std::vector<Clip> LeaksPage::overheard(const std::vector<Clip>& clips) {
    std::vector<Clip> found;
    for (const Clip& clip : clips)
        if (clip.isSecret() && !clip.readers.empty()) found.push_back(clip);
    return found;
}

LeaksPage::LeaksPage(ClipParts parts, KeyBook& keys, bool demo, const PageKit& kit, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      keys_(keys),
      demo_(demo),
      kit_(kit) {
    setObjectName(QStringLiteral("leaks"));
    auto* header = new QWidget;
    header_ = column(header, 0);
    auto* content = new QWidget;
    content_ = column(content, PageScroll::gap);
    // Filled before the scroll takes them: its page's layout learns of what a
    // hidden column gains only once shown.
    refresh();
    column(this, 0)->addWidget(new PageScroll(header, content));
    connect(&parts.watcher, &Watcher::revisionChanged, this, &LeaksPage::refresh);
}

void LeaksPage::refresh() {
    const std::vector<Clip> listed = overheard(parts_.log.clips());
    // Counts clips, not readers: a clip with three readers that have ignoredMarker set adds 1.
    const auto flagged = static_cast<std::size_t>(std::ranges::count_if(
        listed, [](const Clip& clip) { return std::ranges::any_of(clip.readers, &Clip::Reading::ignoredMarker); }));
    // Hushed before the link service heard the readers: nobody may have read it, or anybody.
    const bool unknown = std::ranges::any_of(parts_.log.clips(), [this](const Clip& clip) {
        // Scans the whole log, not just `listed`, because these clips have no readers and so are
        // never in it.
        return clip.isSecret() && clip.readers.empty() && !parts_.watcher.readersHeard(clip.id);
    });
    clear(*header_);
    header_->addWidget(new PageTitle(
        std::nullopt, title(flagged, listed.size(), unknown),
        QStringLiteral("Apps in the background that read the clipboard while a hushed secret was on it. Apps that "
                       "respect Mulvo's quiet flag look away; the ones in red may have kept a copy, so change those "
                       "keys.")));

    clear(*content_);
    // The notes can stack: this one shows whenever the helper is not watching outside demo mode,
    // above either the not-known or the all-quiet note.
    if (!kit_.helper.watching() && !demo_)
        content_->addWidget(new EmptyNote(QStringLiteral("Mulvo isn't listening for listeners right now."),
                                          QStringLiteral("That comes from the system's clipboard log, followed by "
                                                         "Mulvo's helper. It comes back on its own; if it doesn't, "
                                                         "quit and reopen Mulvo.")));
    // The not-known note takes the place of "All quiet."; any cards in `listed` still follow after
    // either note.
    if (unknown)
        content_->addWidget(new EmptyNote(QStringLiteral("Not known yet."),
                                          QStringLiteral("A secret was hushed before Mulvo could hear which apps read "
                                                         "the clipboard, as right after it starts.")));
    else if (listed.empty())
        content_->addWidget(new EmptyNote(QStringLiteral("All quiet."),
                                          QStringLiteral("If an app other than the one you paste into reads a hushed "
                                                         "secret, it shows up here with the time it listened.")));
    for (const Clip& clip : listed)
        content_->addWidget(
            new LeakCard(parts_.commands, {keys_, parts_.watcher, parts_.ui}, parts_.clock, kit_.opener, clip));
    // The explanation is added after the cards, so it always ends the page.
    content_->addWidget(howItHears());
    // The scroll's page lays out again only when told from every level.
    for (QWidget* level = content_->parentWidget(); level && level != this; level = level->parentWidget())
        if (QLayout* layout = level->layout()) layout->invalidate();
}

} // namespace mulvo::window
