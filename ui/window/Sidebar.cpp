/*
 * Builds the window's sidebar: a brand row, one checkable entry per page and a card at the foot
 * showing the picker shortcut and the network seal. Each entry writes the chosen page into the
 * shared UIState on click and re-reads it on every pageChanged, so the check mark only ever
 * follows that state. The leaks entry also recounts overheard copies from the log at each watcher
 * revision and paints the number as a badge. The card rebuilds its key caps from the preferences
 * on each shortcut change and hands them to a row that wraps its words under the caps when narrow.
 */
#include "ui/window/Sidebar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/UIState.h"
#include "store/ClipLog.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextLine.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::window {
namespace {

// Padding and column widths of an entry: an entry's hinted width is 12 + 18 + 11 + the title width
// + 12.
constexpr int itemSide = 12;
constexpr int itemHeight = 9;
constexpr qreal symbolBox = 18;
constexpr qreal symbolSize = 14;
constexpr int itemGap = 11;

// The symbols of the pages, in Page order.
constexpr std::array<std::string_view, 5> symbols{"calendar", "list.clipboard", "ear", "terminal", "gearshape"};

// The view is not null-terminated, so its size is passed explicitly.
QString fromView(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// sizeHint always measures with the selected (DemiBold) weight, so an entry's width does not
// change when it is chosen.
QFont titleFont(bool selected) { return kit::Font::ui(14, selected ? QFont::DemiBold : QFont::Normal); }
QFont badgeFont() { return kit::Font::ui(11, QFont::DemiBold); }

// Copies that some app read without honouring the look-away marker, each once.
int overheard(const ClipLog& log) {
    return static_cast<int>(std::ranges::count_if(log.clips(), [](const Clip& clip) {
        // A clip counts when any one of its readings has ignoredMarker set; three such readers of
        // one clip still add 1.
        return std::ranges::any_of(clip.readers, &Clip::Reading::ignoredMarker);
    }));
}

// The seal's dot, good or danger.
class Dot final : public QWidget {
public:
    // The colour is read from the theme at each paint, so a theme change needs no rebuild.
    Dot(bool sealed, QWidget* parent) : QWidget(parent), sealed_(sealed) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme t = kit::theme(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sealed_ ? t.good() : t.danger());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool sealed_;
};

// The shortcut's caps, 4 apart, then "in any app" 4 further on; the words go
// under the caps, whole, when the row is too narrow for both.
class KeyRow final : public QWidget {
public:
    static constexpr int gap = 4;

    // The words never wrap, so their size hint is the one-line width that place() tests against.
    KeyRow() : words_(new kit::InkLabel(QStringLiteral("in any app"), kit::Font::ui(13), &Theme::ink, this)) {
        words_->setWordWrap(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // With height-for-width on, layouts ask heightForWidth and give the row more height once
        // the words drop below the caps.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The caps become children of this row and are shown, since children added to a visible widget
    // stay hidden until shown; their deletion is left to the caller.
    void setCaps(const std::vector<kit::KeyCap*>& caps) {
        caps_ = caps;
        for (kit::KeyCap* cap : caps_) {
            cap->setParent(this);
            cap->show();
        }
        // Tells the enclosing layout that the hint and height changed before laying out at the
        // current width.
        updateGeometry();
        place(width());
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override {
        // Exactly the width at which place() keeps the words beside the caps: caps 30 and 24 wide
        // give capsWidth 58, x ends at 62, and the test 62 + 4 + 70 <= width needs 136 = 58 + 8 +
        // 70.
        const int wide = capsWidth() + 2 * gap + words_->sizeHint().width();
        return {wide, heightForWidth(wide)};
    }
    // Wide enough for the caps or the whole words line below them; the height is left to
    // heightForWidth.
    QSize minimumSizeHint() const override { return {std::max(capsWidth(), words_->sizeHint().width()), 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width()); }

private:
    // Sum of the caps' widths with one gap between each pair; 0 with no caps.
    int capsWidth() const {
        int width = 0;
        for (const kit::KeyCap* cap : caps_) width += cap->sizeHint().width() + gap;
        return width > 0 ? width - gap : 0;
    }

    // Lays the row out at `width` when `move`; its height either way.
    int place(int width, bool move = true) const {
        // The line is as tall as the tallest cap or the words, and each cap is centred vertically
        // in it.
        int line = words_->sizeHint().height();
        for (const kit::KeyCap* cap : caps_) line = std::max(line, cap->sizeHint().height());
        int x = 0;
        for (kit::KeyCap* cap : caps_) {
            const QSize size = cap->sizeHint();
            if (move) cap->setGeometry(x, (line - size.height()) / 2, size.width(), size.height());
            x += size.width() + gap;
        }
        const QSize words = words_->sizeHint();
        // When the words do not fit, they start at the left edge one gap under the caps line, and
        // the height becomes line + gap + words height, e.g. 22 + 4 + 16 = 42.
        const bool beside = x + gap + words.width() <= width;
        const QRect at = beside ? QRect(x + gap, (line - words.height()) / 2, words.width(), words.height())
                                : QRect(0, line + gap, words.width(), words.height());
        if (move) words_->setGeometry(at);
        return beside ? line : at.bottom() + 1;
    }

    kit::InkLabel* words_;
    std::vector<kit::KeyCap*> caps_;
};

} // namespace

// Checked state starts from the UI state; nextCheckState does nothing, so a click never toggles
// the entry by itself.
SidebarItem::SidebarItem(UIState& ui, const ClipLog& log, const Watcher& watcher, Page page, QWidget* parent)
    : KitButton(parent),
      ui_(ui),
      log_(log),
      page_(page) {
    setText(fromView(info(page).title));
    setCheckable(true);
    setChecked(selected());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The click only asks for the page; the check mark follows through the pageChanged handler
    // below.
    connect(this, &QAbstractButton::clicked, this, [this] { ui_.setPage(page_); });
    connect(&ui, &UIState::pageChanged, this, [this] {
        setChecked(selected());
        update();
    });
    // Only the leaks entry counts; the others keep count_ at 0 and so never draw a badge.
    if (page == Page::leaks) {
        connect(&watcher, &Watcher::revisionChanged, this, &SidebarItem::recount);
        // Counts once now so the badge is right before the first revision.
        recount();
    }
}

bool SidebarItem::selected() const { return ui_.page() == page_; }

QSize SidebarItem::sizeHint() const {
    // The line height is the taller of the title text and the symbol, rounded up, plus 9 above and
    // below.
    const qreal line = std::max(kit::TextLine::size(titleFont(true), text()).height(), kit::Symbols::side(symbolSize));
    const int width =
        itemSide * 2 + int(symbolBox) + itemGap + int(kit::TextLine::size(titleFont(true), text()).width());
    return {width, int(std::ceil(line)) + 2 * itemHeight};
}

void SidebarItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = kit::theme(this);
    const bool on = selected();
    // Selected entries take the selection colour; otherwise the background is filled only while
    // isLit() is true.
    if (on || isLit()) painter.fillPath(kit::Shapes::rounded(rect(), cornerRadius), on ? t.sel() : t.hover());
    const QColor ink = on ? t.ink() : t.ink2();
    // The content row is the entry inset by 12 at each side and 9 above and below.
    const QRectF row = QRectF(rect()).adjusted(itemSide, itemHeight, -itemSide, -itemHeight);
    kit::Symbols::paint(painter, QRectF(row.left(), row.top(), symbolBox, row.height()),
                        symbols[static_cast<std::size_t>(page_)], symbolSize, QFont::Medium, ink);
    const qreal titleLeft = row.left() + symbolBox + itemGap;
    kit::TextLine::draw(painter, QRectF(titleLeft, row.top(), row.right() - titleLeft, row.height()), text(),
                        titleFont(on), ink);
    // A count of 0 draws no badge.
    if (count_ == 0) return;
    const QString number = QString::number(count_);
    const QSize badge = kit::TextLine::padded(badgeFont(), number, 7, 1);
    QRectF capsule{QPointF(), QSizeF(badge)};
    // Centring at right minus half the width puts the capsule's right edge on the row's right
    // edge, vertically centred.
    capsule.moveCenter(QPointF(row.right() - badge.width() / 2.0, row.center().y()));
    painter.fillPath(kit::Shapes::capsule(capsule), t.accentSoft());
    kit::TextLine::paint(painter, capsule, badgeFont(), number, t.accentText());
}

void SidebarItem::recount() {
    // Repaints only when the count actually changed.
    const int count = overheard(log_);
    if (count == count_) return;
    count_ = count;
    update();
}

// keys_ is made without a parent; the layout below adopts it.
PickerCard::PickerCard(const Preferences& preferences, bool sealed, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      keys_(new KeyRow) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* find = new QVBoxLayout;
    find->setSpacing(6);
    find->addWidget(new kit::InkLabel(QStringLiteral("Find a copy"), kit::Font::ui(12), &Theme::ink3));
    find->addWidget(keys_);
    column->addLayout(find);

    auto* seal = new QHBoxLayout;
    seal->setSpacing(7);
    seal->addWidget(new Dot(sealed, this), 0, Qt::AlignVCenter);
    seal->addWidget(new kit::InkLabel(sealed ? QStringLiteral("No way online, by design")
                                             : QStringLiteral("Network seal off in this build"),
                                      kit::Font::ui(12), &Theme::ink2),
                    1);
    column->addLayout(seal);

    // The caps are rebuilt whenever the shortcut changes, and once now.
    connect(&preferences, &Preferences::shortcutChanged, this, &PickerCard::showCaps);
    showCaps();
}

void PickerCard::showCaps() {
    // The previous caps are deleted first; the row's own list of them is replaced by setCaps a few
    // lines later.
    for (kit::KeyCap* cap : caps_) delete cap;
    caps_.clear();
    for (const std::string_view cap : PickerShortcuts::caps(preferences_.shortcut()))
        caps_.push_back(new kit::KeyCap(fromView(cap), false));
    // keys_ is always the KeyRow made in the constructor.
    static_cast<KeyRow*>(keys_)->setCaps(caps_);
}

void PickerCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::Shapes::rounded(rect(), 12), kit::theme(this).bg());
}

// The card is made without a parent; the column layout adopts it.
Sidebar::Sidebar(UIState& ui, const ClipLog& log, const Watcher& watcher, const Preferences& preferences, bool sealed,
                 QWidget* parent)
    : QWidget(parent),
      card_(new PickerCard(preferences, sealed)) {
    // Fixed to the class's width constant, so the window cannot resize the sidebar.
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 0, 14, 16);
    column->setSpacing(4);

    auto* brand = new QHBoxLayout;
    brand->setContentsMargins(8, 44, 0, 22);
    brand->setSpacing(10);
    brand->addWidget(new kit::MulvoMark(30), 0, Qt::AlignVCenter);
    brand->addWidget(new kit::InkLabel(QStringLiteral("Mulvo"), kit::Font::serif(22, QFont::DemiBold), &Theme::ink), 0,
                     Qt::AlignVCenter);
    brand->addStretch(1);
    column->addLayout(brand);

    // items_ keeps the entries in page order for the focus handling below.
    for (const PageInfo& page : pages) {
        items_.push_back(new SidebarItem(ui, log, watcher, page.value));
        column->addWidget(items_.back());
    }
    // The stretch pushes the card to the bottom edge.
    column->addStretch(1);
    column->addWidget(card_);
    // The focus on an entry follows the page shown, however it was chosen, so
    // that one entry looks chosen; it keeps the look it had.
    connect(&ui, &UIState::pageChanged, this, [this] {
        // Nothing moves when no entry has focus, none is selected, or they are the same; the
        // reason passed keeps a visible focus ring visible.
        const auto focused = std::ranges::find_if(items_, &QWidget::hasFocus);
        const auto selected = std::ranges::find_if(items_, &SidebarItem::selected);
        if (focused == items_.end() || selected == items_.end() || focused == selected) return;
        (*selected)->setFocus((*focused)->showsFocus() ? Qt::TabFocusReason : Qt::OtherFocusReason);
    });
}

// The whole sidebar is filled with the theme's side colour.
void Sidebar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::theme(this).side()); }

} // namespace mulvo::window
