/*
 * Builds the Today page: a header with the date and a rich-text greeting over a scroll of sections
 * for today's secret copies, old keys and other copies. refresh re-reads the log on every watcher
 * revision and shortcut change, splits today's clips into secret and other, rebuilds the empty
 * note and hides each section that has nothing to show. The headline is kept as pieces so its
 * colours can be re-rendered when the palette changes.
 */
#include "ui/window/TodayPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/UIState.h"
#include "store/ClipLog.h"
#include "ui/kit/ClipList.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/OldKeysSection.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Words.h"
#include "ui/scaffold/EmptyNote.h"
#include "ui/scaffold/PageScroll.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"
#include "ui/kit/Utf8.h"

namespace mulvo::window {
namespace {

// Space between a section's label row and its list.
constexpr int sectionSpacing = 10;

// A group label, or a row that holds one, over a clip list.
QWidget* section(QLayout* head, QWidget* list) {
    // Wraps the label row and the list in one widget so refresh can hide both together.
    auto* widget = new QWidget;
    auto* stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(sectionSpacing);
    stack->addLayout(head);
    stack->addWidget(list);
    return widget;
}

// The label sits left; an optional trailing widget is pushed to the right edge by the stretch.
QLayout* labelRow(QWidget* label, QWidget* trailing = nullptr) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

std::vector<TodayPage::Piece> TodayPage::headline(std::int64_t hushed, std::int64_t copies, int hour) {
    // Before 12 is morning, 12 to 17 afternoon, 18 and later evening; hour 12 gives "Good
    // afternoon.".
    const QString greeting = hour < 12   ? QStringLiteral("Good morning.")
                             : hour < 18 ? QStringLiteral("Good afternoon.")
                                         : QStringLiteral("Good evening.");
    // With nothing hushed the headline is one plain piece whose second line depends on whether
    // anything was copied at all.
    if (hushed == 0)
        return {{greeting + u'\n' +
                 (copies == 0 ? QStringLiteral("Nothing copied yet.") : QStringLiteral("No secrets to hush today."))}};
    // Otherwise three pieces, with only the plural count in the accent colour.
    return {{greeting + QStringLiteral("\nMulvo hushed ")},
            {qs(kit::Words::plural(hushed, "secret", std::nullopt)), true},
            {QStringLiteral(" today.")}};
}

TodayPage::TodayPage(ClipParts parts, KeyBook& keys, const PageKit& kit, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      date_(new kit::InkLabel({}, kit::Font::ui(13), &Theme::ink3)),
      headline_(new QLabel),
      emptySlot_(new QWidget),
      hushedSection_(nullptr),
      hushed_(new kit::ClipList(parts, kit.icons, kit.thumbnails)),
      othersSection_(nullptr),
      others_(new kit::ClipList(parts, kit.icons, kit.thumbnails)),
      all_(new kit::PillButton(QString(), kit::PillButtonStyle::pill(kit::PillButtonStyle::Kind::quiet, true))) {
    setObjectName(QStringLiteral("today"));
    headline_->setFont(kit::Font::serif(36));
    headline_->setWordWrap(true);
    // Rich text lets showHeadline colour each piece with its own span.
    headline_->setTextFormat(Qt::RichText);
    auto* header = new QWidget;
    auto* heading = new QVBoxLayout(header);
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(8);
    heading->addWidget(date_);
    heading->addWidget(headline_);

    auto* emptyLayout = new QVBoxLayout(emptySlot_);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    // The section widgets are built here because they take the list widgets made in the
    // initialiser list.
    hushedSection_ = section(labelRow(new kit::GroupLabel(QStringLiteral("Hushed today"))), hushed_);
    othersSection_ = section(labelRow(new kit::GroupLabel(QStringLiteral("Everything else")), all_), others_);
    // The button leads to the history page, which holds every other copy.
    connect(all_, &QAbstractButton::clicked, this, [this] { parts_.ui.setPage(Page::history); });

    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(PageScroll::gap);
    sections->addWidget(emptySlot_);
    sections->addWidget(hushedSection_);
    sections->addWidget(
        new kit::OldKeysSection({keys, parts.watcher, parts.ui}, parts.preferences, parts.clock, kit.opener));
    sections->addWidget(othersSection_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScroll(header, content));

    // A shortcut change also refreshes, since the empty note quotes the shortcut.
    connect(&parts.watcher, &Watcher::revisionChanged, this, &TodayPage::refresh);
    connect(&parts.preferences, &Preferences::shortcutChanged, this, &TodayPage::refresh);
    refresh();
}

void TodayPage::refresh() {
    const Date now = std::chrono::time_point_cast<Date::duration>(parts_.clock.now());
    // The day is taken as the half-open range [start, end) around now.
    const auto [start, end] = kit::Words::dayAround(now);
    std::vector<Clip> hushed, others;
    for (const Clip& clip : parts_.log.clips())
        if (start <= clip.date && clip.date < end) (clip.isSecret() ? hushed : others).push_back(clip);

    date_->setText(qs(kit::Words::fullDate(now)));
    pieces_ = headline(static_cast<std::int64_t>(hushed.size()),
                       static_cast<std::int64_t>(hushed.size() + others.size()), kit::Words::hour(now));
    showHeadline();

    // The note is deleted and rebuilt on each refresh so its shortcut text stays current; deleting
    // null the first time does nothing.
    delete empty_;
    empty_ = nullptr;
    if (hushed.empty() && others.empty()) {
        const QString keys = qs(PickerShortcuts::text(parts_.preferences.shortcut()));
        empty_ = new EmptyNote(QStringLiteral("A quiet page."),
                               QStringLiteral("Copy anything and it lands here. Press ") + keys +
                                   QStringLiteral(" in any app to find an older copy and paste it."));
        emptySlot_->layout()->addWidget(empty_);
    }
    emptySlot_->setVisible(empty_ != nullptr);

    hushedSection_->setVisible(!hushed.empty());
    hushed_->setClips(hushed);
    othersSection_->setVisible(!others.empty());
    // With 9 other copies the list shows the first 6 and the button reads "All 9 in Clipboard";
    // with 6 or fewer the button hides.
    all_->setVisible(others.size() > othersShown);
    all_->setText(QStringLiteral("All %1 in Clipboard").arg(others.size()));
    others_->setClips(std::span<const Clip>(others).first(std::min(others.size(), othersShown)));
}

void TodayPage::showHeadline() {
    const Theme t = kit::theme(this);
    QString html;
    for (const Piece& piece : pieces_) {
        // Escaping keeps characters like < and & literal, and newlines become <br> because rich
        // text collapses them.
        const QString text = piece.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg((piece.accent ? t.accentText() : t.ink()).name(), text);
    }
    headline_->setText(html);
}

void TodayPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change re-renders the headline, since its colours live in the HTML.
    if (event->type() == QEvent::PaletteChange) showHeadline();
}

} // namespace mulvo::window
