/*
 * Builds the tray's drop-down panel and the rows that list its recent copies. The constructor lays
 * out the header, the notice block, the recent list and the bottom buttons, then ties the
 * watcher's revision and hidden signals and the shortcut preference to refresh. refresh rewrites
 * the status, the notice and the find label, remakes the rows through fillRecent, then resizes
 * through fit, in that order so fit measures the new rows. Keyboard handling runs through stops
 * and chosen: focusNextPrevChild cycles that list, and keyPressEvent clicks the chosen stop or
 * closes on Escape. copy counts the copies still waiting in copying_ and reports through
 * copyingChanged.
 */
#include "ui/menubar/MenuPanel.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "app/ClipCommands.h"
#include "store/ClipLog.h"
#include "app/UIState.h"
#include "ui/kit/ClipActions.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KindBadge.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Words.h"
#include "ui/menubar/CutLabel.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"
#include "ui/kit/Utf8.h"

namespace mulvo {
namespace {

using kit::PillButtonStyle;
using Kind = PillButtonStyle::Kind;

// A continuous rounded rectangle filled with `fill`, and stroked inside its
// edge with `stroke` when given.
void drawCard(QWidget& widget, qreal radius, QColor fill, std::optional<QColor> stroke = std::nullopt) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(widget.rect());
    painter.fillPath(kit::Shapes::rounded(area, radius), fill);
    // With no stroke, the fill alone is the card.
    if (!stroke) return;
    painter.setPen(QPen(*stroke, 1));
    // The stroke's path is inset by half the pen's width, and its radius by the same half pixel,
    // so the 1-pixel line falls wholly inside the widget and follows the fill's curve: on a 320 by
    // 380 card it runs from 0.5 to 319.5 across.
    painter.drawPath(kit::Shapes::rounded(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}

// The notice block's soft accent ground.
class NoticeBlock final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { drawCard(*this, 10, kit::theme(this).accentSoft()); }
};

} // namespace

// Only the clip's id is kept. The title and age are read once here, so a row shows its copy as it
// stood when fillRecent made it.
MenuRow::MenuRow(const Clip& clip, WallTime now, QWidget* parent) : KitButton(parent), clip_(clip.id) {
    const std::string title = clip.title();
    setText(qs(title));
    setCursor(Qt::PointingHandCursor);
    auto* name = new CutLabel(kit::Font::ui(12.5), &Theme::ink);
    name->setText(qs(title));
    // The age is the clip's date told relative to `now`, the one time fillRecent reads for every
    // row.
    auto* age = new kit::InkLabel(qs(kit::Words::ago(clip.date, Date(now))), kit::Font::ui(11), &Theme::ink3);
    age->setWordWrap(false);
    // The labels and the badge let mouse events through, so a press anywhere on the row reaches
    // the button and counts as its click.
    for (QWidget* part : {static_cast<QWidget*>(name), static_cast<QWidget*>(age)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badge = new kit::KindBadge(clip.kind, clip.isSecret(), 20);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A full panel grows rather than cut its rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(7, 6, 7, 6);
    row->setSpacing(9);
    row->addWidget(badge);
    row->addWidget(name, 1);
    row->addSpacing(4);
    row->addWidget(age);
}

void MenuRow::paintEvent(QPaintEvent*) {
    // Only a lit row gets a ground; otherwise the row stays transparent over the panel's card.
    if (isLit()) drawCard(*this, focusCorner, kit::theme(this).hover());
}

MenuPanel::MenuPanel(ClipParts parts, Actions actions, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      actions_(std::move(actions)),
      status_(new CutLabel(kit::Font::ui(12), &Theme::ink3)),
      notice_(new NoticeBlock),
      noticeText_(new kit::InkLabel({}, kit::Font::ui(12.5, QFont::Medium), &Theme::accentText)),
      recent_(new QVBoxLayout),
      wipe_(new kit::PillButton("Wipe now", PillButtonStyle::pill(Kind::secondary, true))),
      open_(new kit::PillButton("Open Mulvo", PillButtonStyle::pill(Kind::primary, true))),
      find_(new kit::PillButton(QString(), PillButtonStyle::pill(Kind::secondary, true))),
      quit_(new kit::PillButton("Quit", PillButtonStyle::pill(Kind::quiet, true))) {
    // This fixed size is the least the panel takes; fit() only raises the height from here.
    setFixedSize(size);
    // A long kind goes onto a second line rather than lose its end.
    noticeText_->setWordWrap(true);
    status_->setObjectName("status");
    notice_->setObjectName("notice");
    noticeText_->setObjectName("noticeText");
    find_->setObjectName("find");

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(new kit::InkLabel("Mulvo", kit::Font::serif(17, QFont::DemiBold), &Theme::ink));
    names->addWidget(status_);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new kit::MulvoMark(26), 0, Qt::AlignVCenter);
    header->addLayout(names, 1);

    connect(wipe_, &QAbstractButton::clicked, this, [this] { parts_.watcher.clearNow(); });
    auto* block = new QHBoxLayout(notice_);
    block->setContentsMargins(10, 10, 10, 10);
    block->setSpacing(8);
    block->addWidget(noticeText_, 1);
    block->addWidget(wipe_);

    recent_->setSpacing(2);
    recent_->setContentsMargins(0, 0, 0, 0);

    // Each pill calls its action only when one was given, so an empty std::function in Actions
    // leaves its button inert instead of throwing std::bad_function_call.
    const auto pill = [this](kit::PillButton* button, const std::function<void()>& action) {
        connect(button, &QAbstractButton::clicked, this, [action] {
            if (action) action();
        });
        return button;
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(pill(open_, actions_.open));
    buttons->addWidget(pill(find_, actions_.picker));
    buttons->addStretch(1);
    buttons->addWidget(pill(quit_, [] { QCoreApplication::quit(); }));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(notice_);
    column->addLayout(recent_);
    column->addStretch(1);
    column->addLayout(buttons);

    Watcher& watcher = parts_.watcher;
    // Each of these signals rebuilds the whole panel through refresh. The first refresh runs at
    // once, so the panel is filled before it is first shown.
    connect(&watcher, &Watcher::revisionChanged, this, &MenuPanel::refresh);
    connect(&watcher, &Watcher::hiddenChanged, this, &MenuPanel::refresh);
    connect(&parts_.preferences, &Preferences::shortcutChanged, this, &MenuPanel::refresh);
    refresh();
}

QString MenuPanel::status(const std::vector<Clip>& clips, WallTime now) {
    // Same calendar day in the local zone: the same day heading.
    const std::string today = kit::Words::day(Date(now), Date(now));
    std::int64_t secrets = 0;
    // A secret counts when its day heading equals today's heading, so "today" matches the calendar
    // day the history's headings use. Secrets from earlier days never count.
    for (const Clip& clip : clips)
        if (clip.isSecret() && kit::Words::day(clip.date, Date(now)) == today) ++secrets;
    // With no secret from today, or an empty history, the line says the watcher is listening.
    if (secrets == 0) return "Listening quietly";
    return qs(kit::Words::plural(secrets, "secret", std::nullopt) + " hushed today");
}

void MenuPanel::refresh() {
    status_->setText(status(parts_.log.clips(), parts_.clock.now()));
    const std::optional<HiddenNotice>& notice = parts_.watcher.hidden();
    // The notice shows only while the watcher holds a hidden secret. Its text is set only then,
    // and older text stays behind the hidden block.
    notice_->setVisible(notice.has_value());
    if (notice) noticeText_->setText(qs(notice->kind + " is on the clipboard now"));
    find_->setText(qs("Find " + PickerShortcuts::text(parts_.preferences.shortcut())));
    // The shortcut's text can change the button's width, so the layout is told to measure it
    // again.
    find_->updateGeometry();
    fillRecent();
    fit();
}

void MenuPanel::fit() {
    // Every nested layout measured afresh, with the rows made just now.
    layout()->invalidate();
    layout()->activate();
    // The larger of the least height and what the layout needs at the fixed width. For example,
    // content needing 412 at width 320 gives 412, and content needing 300 gives 380.
    const int needed = std::max(size.height(), layout()->totalHeightForWidth(size.width()));
    // It returns early only when the current height and the fixed minimum both equal `needed`
    // already, so no change sends no signal.
    if (needed == height() && minimumHeight() == needed) return;
    setFixedHeight(needed);
    // The new size goes out so the window holding the panel can take it.
    Q_EMIT sizeChanged(QWidget::size());
}

void MenuPanel::fillRecent() {
    // The keyboard's focus stays with its copy, or at its place when that
    // copy is gone.
    const auto focused = std::find(rows_.begin(), rows_.end(), focusWidget());
    const bool hadFocus = focused != rows_.end();
    // The place is used only when a row had the focus.
    const auto focusAt = static_cast<std::size_t>(focused - rows_.begin());
    const Uuid focusedClip = hadFocus ? (*focused)->clip() : Uuid();
    // The old row is cleared of focus before the rows are deleted below; the focus is set again on
    // a new row at the end.
    if (hadFocus) (*focused)->clearFocus();
    rows_.clear();
    // Every item goes, the caption and the empty label included, and each widget is deleted with
    // its layout item.
    while (QLayoutItem* item = recent_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* caption = new kit::GroupLabel("Last few copies");
    caption->setContentsMargins(0, 0, 0, 4);
    recent_->addWidget(caption);
    const std::vector<Clip>& clips = parts_.log.clips();
    const WallTime now = parts_.clock.now();
    // At most recentRows rows, taken from the front of the log.
    for (std::size_t i = 0; i < clips.size() && i < recentRows; ++i) {
        auto* row = new MenuRow(clips[i], now);
        // The lambda holds its own copy of the Clip, so a click copies the clip as it was when the
        // row was made.
        connect(row, &QAbstractButton::clicked, this, [this, clip = clips[i]] { copy(clip); });
        recent_->addWidget(row);
        rows_.push_back(row);
    }
    // The empty label stands in only when the log has no clip at all.
    if (clips.empty()) {
        auto* none = new kit::InkLabel("Nothing copied yet.", kit::Font::ui(12.5), &Theme::ink3);
        none->setObjectName("empty");
        recent_->addWidget(none);
    }
    // A widget added to a panel on screen stays hidden until shown.
    for (int i = 0; i < recent_->count(); ++i)
        if (QWidget* widget = recent_->itemAt(i)->widget()) widget->show();
    // The focus comes back only if a row had it and some row is left.
    if (!hadFocus || rows_.empty()) return;
    // The focus goes first to the row of the same clip. If that clip is gone, it goes to the row
    // at the old place, clamped to the last row: focus on the fourth of six rows, with its clip
    // deleted and two rows left, gives min(3, 1) = 1, the second row.
    const auto same =
        std::find_if(rows_.begin(), rows_.end(), [&](MenuRow* row) { return row->clip() == focusedClip; });
    (same != rows_.end() ? *same : rows_[std::min(focusAt, rows_.size() - 1)])->setFocus(Qt::TabFocusReason);
}

std::vector<kit::KitButton*> MenuPanel::stops() const {
    std::vector<kit::KitButton*> order;
    // isVisibleTo(this) reads the notice's own visibility within the panel, so the order is right
    // even while the panel itself is hidden.
    if (notice_->isVisibleTo(this)) order.push_back(wipe_);
    order.insert(order.end(), rows_.begin(), rows_.end());
    order.insert(order.end(), {open_, find_, quit_});
    return order;
}

std::vector<kit::KitButton*>::const_iterator MenuPanel::chosen(const std::vector<kit::KitButton*>& order) const {
    const auto at = std::find(order.begin(), order.end(), focusWidget());
    // The focus the window's activation gave a button shows nothing, and
    // counts for nothing: Tab starts from the top and Return presses nothing.
    return at != order.end() && (*at)->showsFocus() ? at : order.end();
}

bool MenuPanel::focusNextPrevChild(bool next) {
    // Qt's own chain would put the rows, made again at each change, last.
    const std::vector<kit::KitButton*> order = stops();
    const auto at = chosen(order);
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    // With nothing chosen, `from` sits just outside the list: -1 when going forward, so Tab lands
    // on index 0, or count when going back, so Shift+Tab lands on the last stop.
    const std::ptrdiff_t from = at == order.end() ? (next ? -1 : count) : at - order.begin();
    // Adding count before the modulo keeps the index non-negative. With 10 stops, going back from
    // 0 gives (-1 + 10) % 10 = 9, and going forward from 9 gives 0. Open, Find and Quit are always
    // in the list, so count is never zero.
    const std::ptrdiff_t to = ((next ? from + 1 : from - 1) + count) % count;
    kit::KitButton* stop = order[static_cast<std::size_t>(to)];
    // The activation may have focused this very stop, and focusing it again
    // would be no change: it would still show nothing.
    if (stop->hasFocus()) stop->clearFocus();
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Returning true tells Qt the move is done, so its own focus chain is not used.
    return true;
}

void MenuPanel::keyPressEvent(QKeyEvent* event) {
    const std::vector<kit::KitButton*> order = stops();
    const auto at = chosen(order);
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: break;
    // Every other key takes QWidget's default handling.
    default: QWidget::keyPressEvent(event); return;
    }
    // A held key acts once.
    if (event->isAutoRepeat()) return;
    // Escape closes whether or not a stop is chosen. Space and Return act only on a stop that
    // shows its focus.
    if (event->key() == Qt::Key_Escape) {
        if (actions_.close) actions_.close();
    } else if (at != order.end()) {
        (*at)->click();
    }
}

void MenuPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Each opening starts with nothing chosen: the first Tab goes to the top.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void MenuPanel::copy(const Clip& clip) {
    // The count rises before the command runs, so an answer that comes within the call brings it
    // back to zero.
    ++copying_;
    // The callback holds a QPointer: if the panel is gone before the answer comes, the answer is
    // ignored.
    parts_.commands.copy(clip, [self = QPointer<MenuPanel>(this), secret = clip.isSecret()](bool copied) {
        if (!self) return;
        --self->copying_;
        // The panel closes: the copy is said where the user looks. A secret
        // put back shows on the corner card, when the card is on.
        const Preferences& preferences = self->parts_.preferences;
        // A toast is shown after a successful copy, except for a secret while the corner card is
        // on.
        if (copied && (!secret || !preferences.showCard()))
            self->parts_.ui.say(kit::ClipActions::toastAfterCopy(secret, preferences.clearAfter()));
        // Only a successful copy closes the panel; a failed or refused one leaves it open.
        if (copied && self->actions_.close) self->actions_.close();
        // false goes out only once the last waiting copy has its answer.
        if (!self->copying()) Q_EMIT self->copyingChanged(false);
    });
    // Not answered at once: the password dialog asks.
    if (copying()) Q_EMIT copyingChanged(true);
}

void MenuPanel::paintEvent(QPaintEvent*) {
    const Theme t = kit::theme(this);
    // The outer card: radius 18, filled with the theme's card colour and edged with its line
    // colour.
    drawCard(*this, 18, t.card(), t.line());
}

MenuPanelRoot::MenuPanelRoot(ClipParts parts, ColorScheme& scheme, MenuPanel::Actions actions, QWidget* parent)
    : QWidget(parent),
      panel_(new MenuPanel(parts, std::move(actions), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
    // The root follows the UI state and the desktop's scheme, so the panel inside is drawn with
    // the palette they choose.
    kit::KitRoot::follow(*this, parts.ui, scheme);
}

} // namespace mulvo
