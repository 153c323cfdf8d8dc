/*
 * Builds the Clipboard page: a header with the title, Forget all, search and filter, then a scroll
 * of day groups with Show more, plus a confirm dialog layered above. Every change of search,
 * filter, page size or the watcher's revision runs refresh(). That call has select() rebuild
 * results_ from the log, rebuilds the title only when its count line changes, recreates the empty
 * note, and has showGroups() fill day blocks with the first shown_ results. Blocks are created on
 * demand by block() and hidden, not deleted, when unused.
 */
#include "ui/window/HistoryPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ClipCommands.h"
#include "app/UIState.h"
#include "base/Unicode.h"
#include "store/ClipLog.h"
#include "ui/kit/ClipList.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/GroupedByDay.h"
#include "ui/kit/PaperField.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SearchCache.h"
#include "ui/kit/Segmented.h"
#include "ui/kit/Words.h"
#include "ui/scaffold/EmptyNote.h"
#include "ui/scaffold/ModalCard.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/scaffold/PageScroll.h"
#include "ui/scaffold/PageTitle.h"
#include "watch/Watcher.h"
#include "ui/kit/Utf8.h"

namespace mulvo::window {

namespace {

using kit::PillButtonStyle;
using Kind = PillButtonStyle::Kind;

constexpr int headerSpacing = 18;
constexpr int searchRowSpacing = 12;
constexpr int blockSpacing = 10;

// Installs a zero-margin vertical layout on `widget`, so later code can reach it through
// widget->layout().
QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// One day's copies: its heading over a list of rows. Blocks are kept and
// refilled from keystroke to keystroke; only their lists paint rows.
struct HistoryPage::Block {
    QWidget* box;
    // Null until showGroups() first gives the block a heading.
    kit::GroupLabel* label = nullptr;
    kit::ClipList* list;
    std::string heading;
};

HistoryPage::HistoryPage(ClipParts parts, const PageKit& kit, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      kit_(kit),
      cache_(std::make_unique<kit::SearchCache>(parts.watcher)),
      titleSlot_(new QWidget),
      forget_(new kit::PillButton(QStringLiteral("Forget all…"), PillButtonStyle::pill(Kind::quiet, true))),
      field_(new kit::PaperField(QStringLiteral("Find a copy"), "magnifyingglass")),
      filters_(nullptr),
      emptySlot_(new QWidget),
      groups_(nullptr),
      more_(new kit::PillButton(QStringLiteral("Show more"), PillButtonStyle::secondary)),
      dialog_(nullptr),
      keep_(new kit::PillButton(QStringLiteral("Keep it"), PillButtonStyle::quiet)),
      forgetThem_(new kit::PillButton(QStringLiteral("Forget them"), PillButtonStyle::primary)) {
    setObjectName(QStringLiteral("history"));

    QVariantList options;
    for (HistoryFilter::Case value : HistoryFilter::allCases) options.append(static_cast<int>(value));
    // The segments carry enum values as ints; the callback maps each back to its title.
    filters_ = new kit::Segmented(options, static_cast<int>(filter_.value()), [](const QVariant& option) {
        return HistoryFilter(static_cast<HistoryFilter::Case>(option.toInt())).title();
    });

    // The header: the title with "Forget all…" on its bottom line, then the
    // search and the filter.
    auto* header = new QWidget;
    auto* heading = column(header, headerSpacing);
    // The title and empty-note slots get layouts now, because refresh() adds widgets into them
    // later.
    column(titleSlot_, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(titleSlot_, 0, Qt::AlignBottom);
    top->addStretch(1);
    top->addWidget(forget_, 0, Qt::AlignBottom);
    heading->addLayout(top);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(searchRowSpacing);
    field_->setMaximumWidth(searchWidth);
    searchRow->addWidget(field_, 1, Qt::AlignVCenter);
    searchRow->addWidget(filters_, 0, Qt::AlignVCenter);
    searchRow->addStretch(0);
    heading->addLayout(searchRow);

    auto* content = new QWidget;
    auto* sections = column(content, PageScroll::gap);
    column(emptySlot_, 0);
    sections->addWidget(emptySlot_);
    auto* groupsBox = new QWidget;
    groups_ = column(groupsBox, PageScroll::gap);
    sections->addWidget(groupsBox);
    sections->addWidget(more_, 0, Qt::AlignLeft);

    auto* layout = column(this, 0);
    layout->addWidget(new PageScroll(header, content));

    // The forget-all dialog, stacked over the page while it is asked for.
    auto* card = new ModalCard(QStringLiteral("Forget every copy?"));
    card->addSentence(QStringLiteral("Every copy goes, except the pinned ones. There's no way back."));
    card->addAnswers({keep_, forgetThem_});
    dialog_ = new ModalLayer(
        card, [this] { setConfirmClear(false); }, confirmMs, this);
    // Closed until Forget all is pressed.
    dialog_->setOpen(false, false);

    connect(forget_, &QAbstractButton::clicked, this, [this] { setConfirmClear(true); });
    connect(keep_, &QAbstractButton::clicked, this, [this] { setConfirmClear(false); });
    connect(forgetThem_, &QAbstractButton::clicked, this, &HistoryPage::forgetAll);
    connect(more_, &QAbstractButton::clicked, this, &HistoryPage::showMore);
    connect(field_, &kit::PaperField::textEdited, this, &HistoryPage::setSearch);
    connect(filters_, &kit::Segmented::selectionChanged, this,
            [this](const QVariant& selection) { setFilter(static_cast<HistoryFilter::Case>(selection.toInt())); });
    // The cache drops its entries at the same signal, before this page reads it.
    connect(&parts.watcher, &Watcher::revisionChanged, this, &HistoryPage::refresh);
    // The first fill, before any signal.
    refresh();
}

HistoryPage::~HistoryPage() = default;

// Lowercases the text and splits it on spaces, dropping empty pieces. "  Foo bar" gives "foo" and
// "bar", and an empty search gives no words.
std::vector<std::string> HistoryPage::words(const QString& search) {
    const std::string lowered = Unicode::lower(search.toStdString());
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= lowered.size()) {
        const std::size_t end = std::min(lowered.find(' ', start), lowered.size());
        if (end > start) out.push_back(lowered.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

void HistoryPage::setSearch(const QString& search) {
    if (search == search_) return;
    search_ = search;
    // Keeps the field in step when the search is set from elsewhere; an edit from the field
    // already matches.
    if (field_->text() != search) field_->setText(search);
    refresh();
}

void HistoryPage::setFilter(HistoryFilter filter) {
    // Repeated choices do nothing; otherwise the segments are synced for calls made from outside.
    if (filter == filter_) return;
    filter_ = filter;
    filters_->setSelection(static_cast<int>(filter.value()));
    refresh();
}

void HistoryPage::showMore() {
    shown_ += moreStep;
    refresh();
}

void HistoryPage::setConfirmClear(bool shown) {
    if (shown == confirmClear_) return;
    confirmClear_ = shown;
    // Raised so the dialog stays above page widgets added after it.
    dialog_->raise();
    dialog_->setOpen(shown);
    // Focus lands on Keep it, so Return right away keeps every copy.
    if (shown) keep_->setFocus(Qt::OtherFocusReason);
}

void HistoryPage::forgetAll() {
    parts_.commands.forgetAll();
    setConfirmClear(false);
    parts_.ui.say("Forgotten");
}

QString HistoryPage::kicker() const { return kicker_; }

QString HistoryPage::groupHeading(std::size_t group) const { return qs(blocks_.at(group)->heading); }

kit::ClipList* HistoryPage::groupList(std::size_t group) const { return blocks_.at(group)->list; }

// A clip must pass the filter and hold every search word somewhere in its cached lowered text, in
// any order. "git key" matches text containing both words.
void HistoryPage::select() {
    const std::vector<std::string> wanted = words(search_);
    results_.clear();
    for (const Clip& clip : parts_.log.clips()) {
        if (!filter_.matches(clip)) continue;
        if (!wanted.empty()) {
            const std::string_view text = cache_->lower(clip);
            const bool all = std::all_of(wanted.begin(), wanted.end(),
                                         [text](const std::string& word) { return text.find(word) != text.npos; });
            if (!all) continue;
        }
        results_.push_back(&clip);
    }
}

void HistoryPage::refresh() {
    select();

    // Counts every clip in the log, not the matches.
    const QString kicker =
        qs(kit::Words::plural(static_cast<std::int64_t>(parts_.log.clips().size()), "copy", "copies")) +
        QStringLiteral(", locked in one file on this computer");
    // The title is rebuilt only when its line changes or none exists yet.
    if (kicker != kicker_ || !title_) {
        kicker_ = kicker;
        delete title_;
        title_ = new PageTitle(kicker_, QStringLiteral("Clipboard"), std::nullopt);
        titleSlot_->layout()->addWidget(title_);
    }

    // Recreated each time, since its message depends on the search.
    delete empty_;
    empty_ = nullptr;
    if (results_.empty()) {
        empty_ = search_.isEmpty()
                     ? new EmptyNote(QStringLiteral("Nothing here yet."),
                                     QStringLiteral("Copies land here as you make them."))
                     : new EmptyNote(QStringLiteral("Nothing matches “") + search_ + QStringLiteral("”."),
                                     QStringLiteral("Hushed copies are found by their kind and the app they came "
                                                    "from, never by what's in them."));
        emptySlot_->layout()->addWidget(empty_);
    }
    emptySlot_->setVisible(empty_ != nullptr);
    showGroups();
    // Show more stays while matches exceed shown_.
    more_->setVisible(shown_ < results_.size());
}

void HistoryPage::showGroups() {
    // With 120 matches and shown_ at 50, only the first 50 are grouped.
    const std::span<const Clip* const> shown(results_.data(), std::min(shown_, results_.size()));
    const Date now = std::chrono::time_point_cast<Date::duration>(parts_.clock.now());
    const auto days = kit::groupedByDay(shown, now);
    for (std::size_t i = 0; i < days.size(); ++i) {
        Block& into = block(i);
        // A heading widget is replaced only when the day changes, and sits at index 0 above the
        // block's list.
        if (!into.label || into.heading != days[i].day) {
            delete into.label;
            into.heading = days[i].day;
            into.label = new kit::GroupLabel(qs(into.heading));
            static_cast<QVBoxLayout*>(into.box->layout())->insertWidget(0, into.label);
        }
        into.list->setClips(days[i].clips);
        into.box->show();
    }
    // Leftover blocks are emptied and hidden but kept for the next refresh.
    for (std::size_t i = days.size(); i < blocks_.size(); ++i) {
        blocks_[i]->list->setClips(std::span<const Clip* const>());
        blocks_[i]->box->hide();
    }
    groupsUsed_ = days.size();
}

// Grows blocks_ up to `index`, appending each new box to groups_ so block order matches layout
// order.
HistoryPage::Block& HistoryPage::block(std::size_t index) {
    while (blocks_.size() <= index) {
        auto made = std::make_unique<Block>();
        made->box = new QWidget;
        made->list = new kit::ClipList(parts_, kit_.icons, kit_.thumbnails);
        column(made->box, blockSpacing)->addWidget(made->list);
        groups_->addWidget(made->box);
        blocks_.push_back(std::move(made));
    }
    return *blocks_[index];
}

} // namespace mulvo::window
