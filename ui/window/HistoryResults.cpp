/*
 * Builds the scan results from one report per history file: a card for each file that has
 * findings, with a header and one FindingRow per finding; then either a footer with the picked
 * count and the remove button, or an empty note when nothing was found; then a line naming the
 * files that could not be read. The constructor walks the reports once, summing entries and
 * findings and collecting unread files as it adds cards. Ticking a row and pressing remove only
 * call the Actions callbacks. The caller keeps the picked set and hands it back through setPicked,
 * which updates the rows and the footer.
 */
#include "ui/window/HistoryResults.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kit/Card.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Words.h"
#include "ui/scaffold/EmptyNote.h"
#include "ui/window/FindingRow.h"
#include "ui/window/HistoryWords.h"
#include "ui/kit/Utf8.h"

namespace mulvo::window {
namespace {

constexpr int spacing = 10;
constexpr int headerPadding = 16;

// With an owner the layout becomes that widget's layout; without one the caller must add it to
// another layout. Its margins are zero either way.
QHBoxLayout* row(QWidget* owner = nullptr) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

HistoryResults::HistoryResults(const std::vector<HistoryFileReport>& reports, const std::set<std::string>& picked,
                               const std::filesystem::path& home, Date now, Actions actions, QWidget* parent)
    : QWidget(parent),
      home_(home),
      actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    // Entries are summed over every report, including files without findings, because the empty
    // note reports them all; total_ counts findings for "Picked N of M".
    std::size_t entries = 0;
    std::vector<std::filesystem::path> unread;
    for (const HistoryFileReport& report : reports) {
        entries += report.entryCount;
        total_ += report.findings.size();
        // A file with a problem is listed as unread, yet it still gets a card below if its report
        // carries findings.
        if (report.problem) unread.push_back(report.file);
        if (report.findings.empty()) continue;
        cards_.push_back(card(report, picked, now));
        column->addWidget(cards_.back());
    }

    // The footer exists only when there is at least one finding. Otherwise pickedLine_ and remove_
    // stay null, and setPicked tests for that.
    if (total_ > 0) {
        auto* footer = row();
        pickedLine_ = new kit::InkLabel({}, kit::Font::ui(12.5), &Theme::ink3);
        remove_ = new kit::PillButton(QString(), kit::PillButtonStyle::primary);
        footer->addWidget(pickedLine_, 0, Qt::AlignVCenter);
        footer->addStretch(1);
        footer->addWidget(remove_, 0, Qt::AlignVCenter);
        column->addLayout(footer);
        connect(remove_, &QAbstractButton::clicked, this, [this] { actions_.remove(); });
        // Called once remove_ exists, since setPicked returns before the footer texts while it is
        // null; the rows already match `picked` from their construction.
        setPicked(picked);
    } else {
        // For example, 4 reports holding 1 entry in all give "Looked through 4 history files with
        // 1 entry."
        empty_ = new EmptyNote(QStringLiteral("No secrets found."),
                               qs(HistoryWords::lookedThrough(reports.size(), entries)));
        column->addWidget(empty_);
    }

    if (!unread.empty()) {
        leftAlone_ = new kit::InkLabel(qs(HistoryWords::leftAlone(unread, home_)), kit::Font::ui(12), &Theme::ink3);
        leftAlone_->setWordWrap(true);
        column->addWidget(leftAlone_);
    }
}

// The header shows the app, the file's path shortened against home_, and a warning chip with the
// number of findings. Each finding follows its own divider, so the header and every row are
// separated by one.
kit::Card* HistoryResults::card(const HistoryFileReport& report, const std::set<std::string>& picked, Date now) {
    auto* card = new kit::Card(0);
    auto* header = new QWidget;
    auto* line = row(header);
    line->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new kit::InkLabel(qs(report.app), kit::Font::serif(17, QFont::DemiBold), &Theme::ink));
    names->addWidget(
        new kit::InkLabel(qs(HistoryWords::shortPath(report.file, home_)), kit::Font::mono(11.5), &Theme::ink3));
    line->addLayout(names);
    line->addStretch(1);
    const auto count = static_cast<std::int64_t>(report.findings.size());
    line->addWidget(new kit::Chip(qs(kit::Words::plural(count, "secret", std::nullopt)), kit::Chip::Tone::warn), 0,
                    Qt::AlignVCenter);
    card->content()->addWidget(header);

    for (const HistoryFinding& finding : report.findings) {
        card->content()->addWidget(new kit::Divider2);
        // The id is copied into the callback, so the callback does not depend on the report
        // outliving the row.
        const std::string id = finding.id();
        // The row starts ticked if its id is in `picked`. A click only reports the id; the tick
        // shown afterwards comes from the caller's next setPicked.
        rows_.push_back(new FindingRow(finding, picked.contains(id), now, [this, id] { actions_.pick(id); }));
        card->content()->addWidget(rows_.back());
    }
    return card;
}

void HistoryResults::setPicked(const std::set<std::string>& picked) {
    // Every row is re-ticked from the set by id, so ids absent from the set are unticked.
    for (FindingRow* shown : rows_) shown->setChecked(picked.contains(shown->id()));
    if (!remove_) return;
    // For example, 2 picked of 3 findings give "Picked 2 of 3" and "Remove 2 from history…" with
    // the button enabled; an empty set disables it.
    pickedLine_->setText(qs(HistoryWords::picked(picked.size(), total_)));
    const QString title = qs(HistoryWords::removeButton(picked.size()));
    remove_->setText(title);
    remove_->setEnabled(!picked.empty());
}

} // namespace mulvo::window
