/*
 * Paints a clip history as one drawn card of rows and handles the pointer, the keys, the hover
 * buttons, the menu and tooltips. setClips rebuilds rows_ from ClipRecords that known_ keeps
 * across calls, and settle prunes them and syncs revealed rows. Row heights depend on the width
 * and are summed into layout_.tops, which relayout drops. A revealed secret gets real child
 * widgets (FactValue, TokenFacts) that placeRevealed lays over its row; everything else is
 * painted. The "current" row for the keys is the hovered row, kept by id. Actions look the clip up
 * by id in the log, so they act on the clip as it is now.
 */
#include "ui/kit/ClipList.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolTip>

#include "app/UIState.h"
#include "store/ClipLog.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ClipListAccessible.h"
#include "ui/kit/ClipRowLook.h"
#include "ui/kit/ExpiryNote.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MaskedText.h"
#include "ui/kit/SecretChip.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SourceIcon.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/TokenFacts.h"
#include "watch/Watcher.h"

namespace mulvo::kit {
namespace {

using namespace ClipRowLook;

// Rounded up so integer row heights always hold a whole line.
int lineOf(const QFont& font) { return static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing())); }

// Cuts the clock's time down to Date's precision.
Date nowOf(const Clock& clock) { return std::chrono::time_point_cast<Date::duration>(clock.now()); }

QString ellipsis() { return QStringLiteral("…"); }

// `text` cut at its end to `width`, with an ellipsis also when it fits but
// more follows it.
QString endCut(const QString& text, qreal width, const QFontMetricsF& metrics, bool more) {
    // When nothing follows, this is plain elision.
    if (!more) return metrics.elidedText(text, Qt::ElideRight, width);
    // The text fits with one ellipsis added, so it is shown whole to mark that more follows.
    if (metrics.horizontalAdvance(text + ellipsis()) <= width) return text + ellipsis();
    // text plus one ellipsis already overflows, so this longer string does too. elidedText must
    // then cut it, and the result ends in an ellipsis.
    return metrics.elidedText(text + ellipsis() + ellipsis(), Qt::ElideRight, width);
}

void drawLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& colour) {
    painter.setFont(font);
    painter.setPen(colour);
    // The baseline sits at top plus ascent, so box's top is the top of the text.
    painter.drawText(QPointF(box.left(), box.top() + QFontMetricsF(font).ascent()), text);
}

} // namespace

ClipList::ClipList(ClipParts parts, AppIcons& icons, Thumbnails& thumbnails, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      icons_(icons),
      thumbnails_(thumbnails),
      titleLine_(lineOf(titleFont(ClipRecord::Style::text))),
      sublineLine_(std::max({lineOf(originFont()), lineOf(maskedFont()), lineOf(ExpiryNote::font())})),
      revealedLine_(lineOf(revealedFont())) {
    ClipListAccessible::install();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The card's rounded corners leave pixels unpainted, so the widget cannot claim to be opaque.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Row heights depend on the width, so layouts must call heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The chips read the notice; a chip's width may change the layout.
    connect(&parts_.watcher, &Watcher::hiddenChanged, this, [this] { relayout(); });
    // A change to the revealed set creates or destroys the widgets of revealed rows.
    connect(&parts_.ui, &UIState::revealedChanged, this, [this] { syncRevealed(); });
    // A thumbnail that arrives is only painted; paintPicture picks it up on the next paint.
    connect(&thumbnails_, &Thumbnails::arrived, this, [this] { update(); });
}

ClipList::~ClipList() = default;

void ClipList::setClips(std::span<const Clip> clips) {
    const ClipRecord::Context context = ClipRecord::Context::current();
    rows_.clear();
    index_.clear();
    rows_.reserve(clips.size());
    for (const Clip& clip : clips) take(clip, context);
    settle();
}

void ClipList::setClips(std::span<const Clip* const> clips) {
    const ClipRecord::Context context = ClipRecord::Context::current();
    rows_.clear();
    index_.clear();
    rows_.reserve(clips.size());
    for (const Clip* clip : clips) take(*clip, context);
    settle();
}

void ClipList::take(const Clip& clip, const ClipRecord::Context& context) {
    // A duplicate id in the input keeps only its first row.
    if (index_.contains(clip.id)) return;
    // known_ reuses a record, with its cached title lines, across setClips calls; refresh brings
    // it up to date with the new clip.
    std::shared_ptr<ClipRecord>& known = known_[clip.id];
    if (known)
        known->refresh(clip, context);
    else
        known = std::make_shared<ClipRecord>(clip, context);
    rows_.push_back(known);
    // index_ maps an id to its position in rows_, and rowOf relies on it.
    index_.emplace(clip.id, rows_.size() - 1);
}

void ClipList::settle() {
    // Records are pruned only once known_ passes knownLimit, and then every record not shown now
    // is dropped.
    if (known_.size() > knownLimit)
        std::erase_if(known_, [this](const auto& entry) { return !index_.contains(entry.first); });
    // syncRevealed ends in relayout, so the cached tops are rebuilt for the new rows.
    syncRevealed();
}

// Layout

int ClipList::statusWidth(const ClipRecord& row) const {
    // The status column is the widest of the base width, the secret chip and the row of hover
    // buttons, so swapping chip for buttons on hover never moves the text.
    int width = ClipRowLook::statusWidth;
    if (const auto chip = SecretChip::chip(row.bare, parts_.watcher)) {
        const QString text = QString::fromStdString(chip->text);
        auto found = chipWidths_.find(text);
        // Chip widths are kept by text, so layout passes do not measure the same label again.
        if (found == chipWidths_.end())
            found = chipWidths_.emplace(text, static_cast<int>(std::ceil(Chip::size(text).width()))).first;
        width = std::max(width, found->second);
    }
    const auto count = static_cast<int>(ClipActions::buttons(row.bare, isRevealed(row)).size());
    // n buttons take n sizes plus n − 1 gaps.
    return std::max(width, count * buttonSize + (count - 1) * buttonSpacing);
}

int ClipList::columnWidth(const ClipRecord& row, int width) const {
    // Clamped at 0 so a very narrow list gives no negative column.
    return std::max(0, width - column - spacing - statusWidth(row) - padX);
}

bool ClipList::titleTwoLines(const ClipRecord& row, int textWidth) const {
    // Only text-style titles wrap, and only when the title holds a break or is wider than the
    // column.
    return row.style == ClipRecord::Style::text && (row.titleBreaks || row.titleWidth > textWidth);
}

int ClipList::titleHeight(const ClipRecord& row, int textWidth) const {
    return titleTwoLines(row, textWidth) ? 2 * titleLine_ : titleLine_;
}

bool ClipList::isRevealed(const ClipRecord& row) const {
    return row.bare.isSecret() && parts_.ui.revealed().contains(row.bare.id);
}

int ClipList::extraHeight(const ClipRecord& row, int textWidth) const {
    if (const auto found = revealed_.find(row.bare.id); found != revealed_.end()) {
        // The revealed text shows at most revealedLines lines.
        const int text = std::min(found->second.text->heightForWidth(textWidth), revealedLines * revealedLine_);
        int height = lineSpacing + extraTop + text;
        // The facts widget is at most factsWidth wide; its height comes from heightForWidth when
        // it supports that, else from its size hint.
        if (TokenFacts* facts = found->second.facts) {
            const int width = std::min(textWidth, factsWidth);
            height +=
                factsTop + (facts->hasHeightForWidth() ? facts->heightForWidth(width) : facts->sizeHint().height());
        }
        return height;
    }
    // A picture takes room only for rows not revealed, since revealed rows returned above; the
    // thumbnail is fitted into pictureWidth by pictureHeight.
    if (row.hasPicture())
        return lineSpacing + extraTop +
               qRound(Thumbnails::fitted(*row.imageSize, {pictureWidth, pictureHeight}).height());
    return 0;
}

int ClipList::rowHeight(const ClipRecord& row, int width) const {
    const int textWidth = columnWidth(row, width);
    const int text = titleHeight(row, textWidth) + lineSpacing + sublineLine_ + extraHeight(row, textWidth);
    // A row is never shorter than its icon plus the padding.
    return 2 * padY + std::max(iconSize, text);
}

const ClipList::Layout& ClipList::layoutFor(int width) const {
    // relayout sets the cached width to −1, so the next call at any width rebuilds.
    if (layout_.width == width) return layout_;
    layout_.width = width;
    // tops[i + 1] is the bottom of row i plus a 1-pixel divider, except after the last row. Rows
    // 50 and 60 high give {0, 51, 111}, and back() is the total height.
    layout_.tops.assign(1, 0);
    layout_.tops.reserve(rows_.size() + 1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int divider = i + 1 < rows_.size() ? 1 : 0;
        layout_.tops.push_back(layout_.tops.back() + rowHeight(*rows_[i], width) + divider);
    }
    return layout_;
}

void ClipList::relayout() {
    layout_.width = -1;
    updateGeometry();
    placeRevealed();
    update();
}

int ClipList::heightForWidth(int width) const { return layoutFor(width).tops.back(); }

QSize ClipList::sizeHint() const {
    constexpr int preferredWidth = 740;
    return {preferredWidth, heightForWidth(preferredWidth)};
}

QSize ClipList::minimumSizeHint() const { return {column + ClipRowLook::statusWidth + padX, 0}; }

QRect ClipList::rowRect(std::size_t row) const {
    const Layout& layout = layoutFor(width());
    // The divider pixel is left out: row 0 above spans 0 to 50, 50 high.
    const int bottom = layout.tops[row + 1] - (row + 1 < rows_.size() ? 1 : 0);
    return {0, layout.tops[row], width(), bottom - layout.tops[row]};
}

std::optional<std::size_t> ClipList::rowAt(QPoint point) const {
    if (!rect().contains(point) || rows_.empty()) return std::nullopt;
    const Layout& layout = layoutFor(width());
    // upper_bound finds the first top below y, and the row is the one before it. With y = 51 it
    // points at 111, giving row 1.
    const auto after = std::upper_bound(layout.tops.begin(), layout.tops.end(), point.y());
    if (after == layout.tops.begin() || after == layout.tops.end()) return std::nullopt;
    return static_cast<std::size_t>(after - layout.tops.begin() - 1);
}

std::optional<std::size_t> ClipList::rowOf(const Uuid& id) const {
    const auto found = index_.find(id);
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

// Kept by id, so the current row follows its clip through setClips and is gone once the clip is.
std::optional<std::size_t> ClipList::hoveredRow() const { return hovered_ ? rowOf(*hovered_) : std::nullopt; }

std::vector<ClipList::Button> ClipList::buttons(std::size_t row) const {
    const ClipRecord& record = *rows_[row];
    const QRect box = rowRect(row);
    std::vector<Button> shown;
    const auto items = ClipActions::buttons(record.bare, isRevealed(record));
    // Buttons are right-aligned padX from the right edge: the start is the right edge minus padX,
    // minus n × (size + spacing), plus one spacing.
    qreal x = box.right() + 1 - padX - static_cast<qreal>(items.size()) * (buttonSize + buttonSpacing) + buttonSpacing;
    const qreal y = box.center().y() + 0.5 - buttonSize / 2.0;
    for (const ClipActions::Item& item : items) {
        shown.push_back({item, QRectF(x, y, buttonSize, buttonSize)});
        x += buttonSize + buttonSpacing;
    }
    return shown;
}

// Revealed rows

FactValue* ClipList::revealedText(const Uuid& id) const {
    const auto found = revealed_.find(id);
    return found == revealed_.end() ? nullptr : found->second.text;
}

TokenFacts* ClipList::revealedFacts(const Uuid& id) const {
    const auto found = revealed_.find(id);
    return found == revealed_.end() ? nullptr : found->second.facts;
}

void ClipList::syncRevealed() {
    // First pass: widgets of rows no longer shown or no longer revealed are deleted now. Their
    // parent is this list, which would keep them alive until it dies.
    for (auto it = revealed_.begin(); it != revealed_.end();) {
        const auto row = rowOf(it->first);
        if (row && isRevealed(*rows_[*row])) {
            ++it;
            continue;
        }
        delete it->second.text;
        delete it->second.facts;
        it = revealed_.erase(it);
    }
    for (const auto& row : rows_) {
        // Second pass: widgets are made for newly revealed rows that have secret text; rows
        // already in revealed_ keep theirs.
        if (!isRevealed(*row) || row->secretText.isEmpty() || revealed_.contains(row->bare.id)) continue;
        Revealed shown;
        shown.text = new FactValue(row->secretText, this);
        shown.text->setFace(revealedFont());
        shown.text->setColour(theme(this).ink());
        if (row->token()) shown.facts = new TokenFacts(*row->token(), parts_.clock, this);
        for (QWidget* widget : {static_cast<QWidget*>(shown.text), static_cast<QWidget*>(shown.facts)}) {
            if (!widget) continue;
            // The filter goes on the widget and on each child, so the pointer over any of them
            // keeps its row hovered.
            widget->installEventFilter(this);
            for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
            widget->show();
        }
        revealed_.emplace(row->bare.id, shown);
    }
    // Revealed widgets change row heights.
    relayout();
}

void ClipList::placeRevealed() {
    for (const auto& [id, shown] : revealed_) {
        const auto row = rowOf(id);
        if (!row) continue;
        const ClipRecord& record = *rows_[*row];
        const QRect box = rowRect(*row);
        const int textWidth = columnWidth(record, width());
        // This follows the order of extraHeight: title, spacing, subline, spacing, extraTop.
        int y = box.top() + padY + titleHeight(record, textWidth) + lineSpacing + sublineLine_ + lineSpacing + extraTop;
        const int text = std::min(shown.text->heightForWidth(textWidth), revealedLines * revealedLine_);
        shown.text->setGeometry(column, y, textWidth, text);
        y += text + factsTop;
        if (shown.facts) {
            const int width = std::min(textWidth, factsWidth);
            const int height = shown.facts->hasHeightForWidth() ? shown.facts->heightForWidth(width)
                                                                : shown.facts->sizeHint().height();
            shown.facts->setGeometry(column, y, width, height);
        }
    }
}

// Painting

void ClipList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = theme(this);
    // The half-pixel inset puts the 1-pixel border on whole pixels.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Shapes::rounded(QRectF(rect()), cardRadius);
    painter.fillPath(shape, t.card());
    painter.save();
    // Rows are clipped to the card, so hover fills don't spill past the rounded corners.
    painter.setClipPath(shape);
    const Layout& layout = layoutFor(width());
    const QRect exposed = event->rect();
    // Painting starts at the row holding the exposed top and stops past the exposed bottom.
    auto first = std::upper_bound(layout.tops.begin(), layout.tops.end(), exposed.top());
    std::size_t row = first == layout.tops.begin() ? 0 : static_cast<std::size_t>(first - layout.tops.begin() - 1);
    for (; row < rows_.size() && layout.tops[row] <= exposed.bottom(); ++row) {
        // Each divider sits in the pixel above its row, from dividerInset to the right edge.
        if (row > 0) painter.fillRect(QRect(dividerInset, layout.tops[row] - 1, width() - dividerInset, 1), t.line());
        paintRow(painter, row, t);
    }
    painter.restore();
    // The border is drawn after restore, so the clip does not cut it.
    painter.setPen(QPen(t.line(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::rounded(card, cardRadius - 0.5));
    // The ring goes round the row the keys chose, else round the whole list.
    if (showsFocus()) {
        const auto current = hoveredRow();
        if (current)
            FocusRing::paint(painter, QRectF(rowRect(*current)).adjusted(2, 1, -2, -1), FocusRing::rowRadius, t);
        else
            FocusRing::paint(painter, QRectF(rect()), cardRadius, t);
    }
}

void ClipList::paintRow(QPainter& painter, std::size_t row, Theme t) {
    ClipRecord& record = *rows_[row];
    const QRect box = rowRect(row);
    const bool hover = hovered_ == record.bare.id;
    if (hover) {
        QColor fill = t.hover();
        // The hover colour is faded by hoverOpacity before filling.
        fill.setAlphaF(static_cast<float>(hoverOpacity));
        painter.fillRect(box, fill);
    }
    const QRectF icon(padX, box.center().y() + 0.5 - iconSize / 2.0, iconSize, iconSize);
    const std::optional<std::string> app = record.bare.source ? record.bare.source->bundleID : std::nullopt;
    SourceIcon::paint(painter, icon, record.bare.kind, record.bare.isSecret(), icons_.icon(app), t);

    const int textWidth = columnWidth(record, box.width());
    const int title = titleHeight(record, textWidth);
    const int text = title + lineSpacing + sublineLine_ + extraHeight(record, textWidth);
    // The text block is centred in the row, which matters when the icon sets the height.
    const qreal top = box.top() + (box.height() - text) / 2.0;
    paintTitle(painter, record, QRectF(column, top, textWidth, title), t);
    const qreal subline = top + title + lineSpacing;
    paintSubline(painter, record, QRectF(column, subline, textWidth, sublineLine_), t);
    // A revealed row's widgets sit where the picture would go, so the picture is skipped.
    if (record.hasPicture() && !revealed_.contains(record.bare.id))
        paintPicture(painter, record, QRectF(column, subline + sublineLine_ + lineSpacing + extraTop, 0, 0), t);

    if (hover) {
        // While hovered, the buttons replace the chip in the status column.
        for (const Button& button : buttons(row))
            IconButton::paint(painter, button.rect, button.item.symbol, lit_ == button.item.action, t);
    } else if (const auto chip = SecretChip::chip(record.bare, parts_.watcher)) {
        const QString label = QString::fromStdString(chip->text);
        const qreal right = box.right() + 1 - padX;
        // The chip box is placed so its capsule ends padX from the right; Chip::paint keeps its
        // own width and centres it on the row's height.
        Chip::paint(painter, QRectF(right - Chip::size(label).width(), box.top(), 0, box.height()), label, chip->tone,
                    t);
    }
}

QStringList ClipList::titleLines(const ClipRecord& row, qreal width) const {
    const QFont font = titleFont(row.style);
    const QFontMetricsF metrics(font);
    switch (row.style) {
    case ClipRecord::Style::link:
    // Links and files are elided by MaskedText, secrets and images plainly; only text may wrap.
    case ClipRecord::Style::file: return {MaskedText::elided(row.title, width, font)};
    case ClipRecord::Style::secret:
    case ClipRecord::Style::image: return {metrics.elidedText(row.title, Qt::ElideRight, width)};
    case ClipRecord::Style::text: break;
    }
    QString text = row.title;
    // CR becomes a space and LF a Unicode line separator, so QTextLayout breaks there.
    text.replace(u'\r', u' ').replace(u'\n', QChar::LineSeparator);
    // A title that needs no wrapping is drawn whole.
    if (!titleTwoLines(row, static_cast<int>(width))) return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Only the first line is laid out at the width. The rest runs up to its next break and is cut
    // by endCut, so "a\nb\nc" shows "a" and "b…".
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    QString line1 = text.left(first.textLength());
    const QString rest = text.mid(first.textLength());
    while (line1.endsWith(QChar::LineSeparator)) line1.chop(1);
    const qsizetype end = rest.indexOf(QChar::LineSeparator);
    return {line1, endCut(end >= 0 ? rest.left(end) : rest, width, metrics, end >= 0)};
}

void ClipList::paintTitle(QPainter& painter, const ClipRecord& row, const QRectF& box, Theme t) const {
    // Laid out once per width: scrolling paints the same rows again.
    if (row.shownTitle.width != box.width()) row.shownTitle = {box.width(), titleLines(row, box.width())};
    const QFont font = titleFont(row.style);
    const QColor colour = titleColour(row.style, t);
    for (qsizetype line = 0; line < row.shownTitle.lines.size(); ++line)
        drawLine(painter, box.translated(0, static_cast<qreal>(line * titleLine_)), row.shownTitle.lines[line], font,
                 colour);
}

void ClipList::paintSubline(QPainter& painter, const ClipRecord& row, const QRectF& box, Theme t) const {
    const QFontMetricsF origin(originFont());
    // An origin too wide is elided, and nothing more goes on the subline.
    const bool cut = row.originWidth > box.width();
    const QString line = cut ? origin.elidedText(row.origin, Qt::ElideRight, box.width()) : row.origin;
    drawLine(painter, box, line, originFont(), t.ink3());
    if (cut) return;
    qreal x = box.left() + row.originWidth + sublineSpacing;
    const qreal right = box.right();
    if (row.bare.isSecret() && !isRevealed(row)) {
        std::optional<ExpiryNote::Note> note;
        if (const auto expires = row.expiry()) note = ExpiryNote::note(*expires, nowOf(parts_.clock));
        const QString noteText = note ? QString::fromStdString(note->text) : QString();
        const qreal noteWidth = note ? QFontMetricsF(ExpiryNote::font()).horizontalAdvance(noteText) : 0;
        // The masked preview gets what is left after setting aside room for the expiry note and
        // its spacing.
        const qreal maskedRoom = right - x - (note ? noteWidth + sublineSpacing : 0);
        const QFont mono = maskedFont();
        const QString masked = MaskedText::elided(row.masked, std::max<qreal>(maskedRoom, 0), mono);
        const qreal maskedWidth = std::min(QFontMetricsF(mono).horizontalAdvance(masked), maskedRoom);
        if (maskedRoom > 0) drawLine(painter, QRectF(x, box.top(), maskedRoom, box.height()), masked, mono, t.mono());
        x += std::max<qreal>(maskedWidth, 0) + sublineSpacing;
        // The note is drawn only if it still fits, with half a pixel for rounding.
        if (note && x + noteWidth <= right + 0.5)
            drawLine(painter, QRectF(x, box.top(), noteWidth, box.height()), noteText, ExpiryNote::font(),
                     ExpiryNote::colour(note->role, t));
    } else if (row.bare.kind == ClipKind::file && !row.bare.isSecret() && !row.folder.isEmpty() && right > x) {
        drawLine(painter, QRectF(x, box.top(), right - x, box.height()),
                 MaskedText::elided(row.folder, right - x, originFont()), originFont(), t.ink3());
    }
}

void ClipList::paintPicture(QPainter& painter, ClipRecord& row, const QRectF& box, Theme t) {
    const QSizeF size = Thumbnails::fitted(*row.imageSize, {pictureWidth, pictureHeight});
    const QRectF frame(box.topLeft(), size);
    // The pixel size asked for follows the device's ratio, so high-density screens get a sharp
    // image.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    const QSize pixels = (size * ratio).toSize();
    const QPainterPath shape = Shapes::rounded(frame, pictureRadius);
    const auto image = thumbnails_.get(row.bare.id, *row.image, pixels);
    // get gives nothing while the image is still loading, and that case draws the well as a
    // placeholder.
    if (image && image->isNull()) {
        // Its header promised a picture that would not decode: the row
        // gives its room back.
        row.pictureFailed = true;
        // Queued, so the layout does not change in the middle of this paint.
        QMetaObject::invokeMethod(
            this, [this] { relayout(); }, Qt::QueuedConnection);
        return;
    }
    if (!image) return painter.fillPath(shape, t.well());
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, *image);
    painter.restore();
}

// Pointer, keys and menu

void ClipList::setHovered(std::optional<Uuid> id) {
    if (id == hovered_) return;
    hovered_ = id;
    // Lit only ever names a button on the hovered row, so it clears when the row changes.
    lit_.reset();
    update();
}

void ClipList::hoverAt(QPoint point) {
    const auto row = rowAt(point);
    setHovered(row ? std::optional(rows_[*row]->bare.id) : std::nullopt);
    const auto button = buttonAt(point);
    const auto lit = button ? std::optional(button->item.action) : std::nullopt;
    if (lit != lit_) {
        lit_ = lit;
        update();
    }
}

std::optional<ClipList::Button> ClipList::buttonAt(QPoint point) const {
    const auto row = hoveredRow();
    // Only the hovered row's buttons are tested, and only while the point is on that row.
    if (!row || rowAt(point) != row) return std::nullopt;
    for (const Button& button : buttons(*row)) {
        const QPointF offset = QPointF(point) + QPointF(0.5, 0.5) - button.rect.center();
        // Hits are round: the pixel's centre must lie within the button's radius.
        if (std::hypot(offset.x(), offset.y()) <= buttonSize / 2.0) return button;
    }
    return std::nullopt;
}

void ClipList::run(const Uuid& id, ClipActions::Action action, bool fromMenu) {
    // As the history holds it now; nothing when it is gone. A copy, since
    // the action may change the history under it.
    const Clip* found = parts_.log.find(id);
    if (!found) return;
    const Clip clip = *found;
    ClipActions::run(action, clip, parts_, fromMenu);
}

void ClipList::press(std::size_t row, ClipActions::Action action) { run(rows_[row]->bare.id, action, false); }

QMenu* ClipList::menu(std::size_t row) {
    auto* menu = new QMenu(this);
    // A popup is a window: it takes the list's palette only when told, and
    // only the roles a palette sets count (the list's own palette sets none).
    menu->setPalette(KitRoot::palette(theme(this)));
    const Uuid id = rows_[row]->bare.id;
    for (const ClipActions::Item& item : ClipActions::menu(rows_[row]->bare)) {
        if (item.action == ClipActions::Action::remove) menu->addSeparator();
        // The action holds the clip's id, not the row index, since the rows may be rebuilt before
        // an item is chosen.
        menu->addAction(item.label, this, [this, id, action = item.action] { run(id, action, true); });
    }
    return menu;
}

void ClipList::openMenu(std::size_t row, QPoint global) {
    // Only one menu is open at a time.
    if (menu_ && menu_->isVisible()) return;
    menu_ = menu(row);
    // The menu deletes itself when closed.
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    menu_->popup(global);
}

void ClipList::openCurrentMenu() {
    if (rows_.empty()) return;
    // With no current row, the first row becomes current.
    if (!hoveredRow()) moveCurrent(1);
    const auto row = hoveredRow();
    if (row) openMenu(*row, mapToGlobal(rowRect(*row).center()));
}

void ClipList::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position().toPoint()); }

void ClipList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A click runs only if press and release land on the same action, so moving off a button
    // before release cancels it.
    pressed_ = buttonAt(event->position().toPoint());
}

void ClipList::mouseReleaseEvent(QMouseEvent* event) {
    const auto pressed = std::exchange(pressed_, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed) return QWidget::mouseReleaseEvent(event);
    const auto released = buttonAt(event->position().toPoint());
    const auto row = hoveredRow();
    if (released && row && released->item.action == pressed->item.action) press(*row, released->item.action);
}

void ClipList::leaveEvent(QEvent*) {
    // The pointer went to a revealed row's widgets; their filter keeps the row.
    setHovered(std::nullopt);
}

void ClipList::contextMenuEvent(QContextMenuEvent* event) {
    // Menus opened from the keyboard open at the current row's centre.
    if (event->reason() != QContextMenuEvent::Mouse) return openCurrentMenu();
    const auto row = rowAt(event->pos());
    if (!row) return;
    // A right-click first makes that row current.
    setHovered(rows_[*row]->bare.id);
    openMenu(*row, event->globalPos());
}

void ClipList::moveCurrent(int by) {
    if (rows_.empty()) return;
    const auto row = hoveredRow();
    const auto last = static_cast<std::ptrdiff_t>(rows_.size()) - 1;
    // Moves are clamped to the ends: with 5 rows and row 4 current, down stays at 4. With no
    // current row, down picks the first and up the last.
    const std::ptrdiff_t next =
        row ? std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(*row) + by, 0, last) : (by > 0 ? 0 : last);
    setHovered(rows_[static_cast<std::size_t>(next)]->bare.id);
    const QRect box = rowRect(static_cast<std::size_t>(next));
    // The nearest enclosing scroll area scrolls the row into view, with a margin of half the row
    // plus padY.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget()) {
            const QPoint centre = mapTo(scroll->widget(), box.center());
            scroll->ensureVisible(centre.x(), centre.y(), 0, box.height() / 2 + padY);
            break;
        }
}

void ClipList::keyPressEvent(QKeyEvent* event) {
    const auto row = hoveredRow();
    switch (event->key()) {
    case Qt::Key_Down: return moveCurrent(1);
    case Qt::Key_Up: return moveCurrent(-1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter copies as a button press does, so a toast follows.
        if (row) press(*row, ClipActions::Action::copy);
        return;
    case Qt::Key_Menu: return openCurrentMenu();
    case Qt::Key_F10:
        // Shift+F10 opens the menu, as the Menu key does.
        if (event->modifiers() == Qt::ShiftModifier) return openCurrentMenu();
        return QWidget::keyPressEvent(event);
    default: return QWidget::keyPressEvent(event);
    }
}

bool ClipList::event(QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // As on the kit's buttons: a focus the keyboard gave shows its ring.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus hides the ring. A window that becomes active again keeps the earlier
        // choice; otherwise only Tab or Backtab shows it.
        if (event->type() == QEvent::FocusOut)
            keyFocus_ = false;
        else if (reason != Qt::ActiveWindowFocusReason)
            keyFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        update();
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto button = buttonAt(help->pos()))
            QToolTip::showText(help->globalPos(), button->item.label, this, button->rect.toAlignedRect());
        else
            QToolTip::hideText();
        // Tooltip events are always taken here; away from a button any tooltip is hidden.
        return true;
    }
    return QWidget::event(event);
}

bool ClipList::eventFilter(QObject* watched, QEvent* event) {
    // The pointer over a revealed widget hovers the row under that widget's centre.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            hoverAt(widget->mapTo(this, QPoint(widget->width() / 2, widget->height() / 2)));
    } else if (event->type() == QEvent::Leave) {
        // Leaving a widget for the list itself keeps the hover; leaving the list clears it.
        if (!rect().contains(mapFromGlobal(QCursor::pos()))) setHovered(std::nullopt);
    }
    return QWidget::eventFilter(watched, event);
}

// Heights come from layoutFor per width, so a resize only has to move the revealed widgets.
void ClipList::resizeEvent(QResizeEvent*) { placeRevealed(); }

void ClipList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The revealed text was given its colour when it was made, so a theme change must set it
    // again.
    if (event->type() == QEvent::PaletteChange)
        for (const auto& [id, shown] : revealed_) shown.text->setColour(theme(this).ink());
}

} // namespace mulvo::kit
