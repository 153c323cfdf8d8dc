/*
 * Shows one clip in full as an open row: a title line, contents chosen by the clip's kind and
 * secrecy, and a row of action buttons. ClampedText and ImagePreview report a height for each
 * width, and OpenRow::heightForWidth asks the column layout, so the row's height follows its
 * width. refresh puts new contents at index 1 of the column, between the title line and the
 * buttons, and remakes the buttons. It runs whenever the revealed set or the ask-to-show or
 * paste-directly preferences change, and then emits reshaped. setButtons keeps the keyboard's
 * place through keyFocus and setKeyFocus. The buttons emit chosen or chosenClean, or call the clip
 * commands.
 */
#include "ui/menubar/OpenRow.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "app/ClipCommands.h"
#include "app/UIState.h"
#include "app/Paster.h"
#include "base/Unicode.h"
#include "store/TokenInfo.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ExpiryNote.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KindBadge.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/TokenFacts.h"
#include "ui/kit/Words.h"
#include "ui/menubar/RestLine.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"
#include "ui/kit/Utf8.h"

namespace mulvo {
namespace {

using kit::PillButtonStyle;
using Kind = PillButtonStyle::Kind;

// Text wrapped to its width and cut after `lines` lines, the last one ending
// in an ellipsis when more text follows.
class ClampedText final : public kit::InkLabel {
public:
    ClampedText(QString text, const QFont& font, Ink ink, int lines)
        : InkLabel({}, font, ink),
          full_(std::move(text)),
          lines_(lines) {
        // The Ignored horizontal policy keeps a long text from widening the row; the width comes
        // from the layout, and the height follows it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The accessible name keeps the whole text even when the shown text is cut.
        setAccessibleName(full_);
        setText(full_);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The height is the number of lines clamp makes times the line spacing, and never less
        // than one line: an empty text still takes one line.
        return static_cast<int>(std::max<qsizetype>(1, clamp(width).size())) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override { return {0, heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Each new width cuts the text again; the label's text is replaced only when the cut
        // differs.
        const QString shown = clamp(width()).join(QLatin1Char('\n'));
        if (shown != text()) setText(shown);
        InkLabel::resizeEvent(event);
    }

private:
    QStringList clamp(int width) const {
        const QChar breakChar = QChar::LineSeparator;
        QString text = full_;
        // Newlines become Unicode line separators, so QTextLayout breaks the line there while the
        // text stays one paragraph.
        text.replace(QLatin1Char('\n'), breakChar);
        QTextLayout layout(text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const QFontMetricsF metrics(font());
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // On the last allowed line the rest of the text is taken up to its next break. When
            // more follows, an ellipsis is added, and the whole is elided to the width. With one
            // line, "abc" followed by a break and "def" gives "abc…", cut further if it is too
            // wide.
            if (lines.size() + 1 == lines_) {
                const QString rest = text.mid(line.textStart());
                QString last = rest.section(breakChar, 0, 0);
                if (rest.size() > last.size()) last += QChar(0x2026);
                lines.push_back(metrics.elidedText(last, Qt::ElideRight, width));
                break;
            }
            QString piece = text.mid(line.textStart(), line.textLength());
            while (piece.endsWith(breakChar)) piece.chop(1);
            lines.push_back(piece);
        }
        layout.endLayout();
        return lines;
    }

    QString full_;
    int lines_;
};

// A picture scaled to fit the width, at most `maxHeight` high, centred, with
// rounded corners. Its size comes from the data's header, so the layout never
// waits for pixels; the cache decodes them off the main thread at the size
// drawn, and until they arrive the frame stays empty.
class ImagePreview final : public QWidget {
public:
    ImagePreview(kit::Thumbnails& thumbnails, Uuid clipID, SharedBytes picture, QSize pictureSize, int maxHeight)
        : thumbnails_(thumbnails),
          clipID_(clipID),
          data_(std::move(picture)),
          size_(pictureSize),
          maxHeight_(maxHeight) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Each arrival repaints the frame, so the get() in paintEvent runs again once the pixels
        // are decoded.
        connect(&thumbnails_, &kit::Thumbnails::arrived, this, qOverload<>(&QWidget::update));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The height follows the picture's aspect ratio, capped at maxHeight_. max(1, ...) keeps a
        // zero width in the header from dividing by zero. An 800 by 600 picture at width 280 gives
        // 210, or maxHeight_ when that is smaller.
        const qreal scaled = qreal(width) * size_.height() / std::max(1, size_.width());
        return static_cast<int>(std::min<qreal>(maxHeight_, std::ceil(scaled)));
    }
    QSize sizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The picture is scaled to fit the frame with its aspect kept, then centred in it.
        const QSizeF fitted = QSizeF(size_).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(QRectF(rect()).center());
        // The device's own ratio: a picture rendered at 2x asks for 2x pixels.
        const QSize pixels = (fitted * painter.device()->devicePixelRatioF()).toSize();
        // A frame with no area asks the cache for nothing.
        if (pixels.isEmpty()) return;
        const std::optional<QImage> image = thumbnails_.get(clipID_, data_, pixels);
        // No image yet: the frame stays empty until the cache's arrived signal repaints it.
        if (!image || image->isNull()) return;
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipPath(kit::Shapes::rounded(target, 8));
        painter.drawImage(target, *image);
    }

private:
    kit::Thumbnails& thumbnails_;
    Uuid clipID_;
    SharedBytes data_;
    QSize size_;
    int maxHeight_;
};

// The text shown of a clip: its first characters, enough for any preview.
QString previewText(const Clip& clip) {
    // A clip with no text previews as empty text, and it is cut to previewCharacters characters.
    return qs(std::string(Unicode::prefixOfCharacters(clip.text.value_or(""), OpenRow::previewCharacters)));
}

QWidget* stack(int spacing, std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        if (widget) layout->addWidget(widget);
    return box;
}

} // namespace

QString OpenRow::pasteLabel(bool asksPassword, bool pastes) {
    // Four labels, from the two flags: a password first or not, and paste or only copy.
    if (asksPassword) return pastes ? QStringLiteral("Password, then paste") : QStringLiteral("Password, then copy");
    return pastes ? QStringLiteral("Paste") : QStringLiteral("Copy");
}

OpenRow::OpenRow(ClipParts parts, Paster& paster, kit::Thumbnails& thumbnails, Clip clip, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      paster_(paster),
      thumbnails_(thumbnails),
      clip_(std::move(clip)),
      column_(new QVBoxLayout(this)),
      buttons_(new QHBoxLayout) {
    // Now is cut to Date's precision so the day heading compares like with like.
    const Date now = std::chrono::time_point_cast<Date::duration>(parts.clock.now());
    QString subline = qs(kit::Words::day(clip_.date, now)) + QStringLiteral(", ") + qs(kit::Words::time(clip_.date));
    // When the clip has a source, its name goes before the day and time.
    if (clip_.source) subline = qs(clip_.source->name) + QStringLiteral(" · ") + subline;
    auto* title = new ClampedText(qs(clip_.title()), kit::Font::serif(16, QFont::DemiBold), &Theme::ink, 1);
    auto* sub = new ClampedText(subline, kit::Font::ui(11.5), &Theme::ink3, 1);
    title->setObjectName("title");
    sub->setObjectName("subline");
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(12);
    titleLine->addWidget(new kit::KindBadge(clip_.kind, clip_.isSecret(), 26), 0, Qt::AlignVCenter);
    titleLine->addWidget(stack(1, {title, sub}), 1, Qt::AlignVCenter);
    if (clip_.isSecret()) {
        titleLine->addSpacing(6);
        titleLine->addWidget(new kit::Chip(QStringLiteral("Hushed"), kit::Chip::Tone::accent), 0, Qt::AlignVCenter);
    }

    buttons_->setSpacing(8);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(12);
    column_->addLayout(titleLine);
    // The column holds the title line and the buttons; refresh inserts the contents between them,
    // at index 1.
    column_->addLayout(buttons_);
    setAccessibleName(qs(clip_.title()));

    // Revealing or hiding a clip and these two preferences change both the contents and the
    // buttons, so each of them rebuilds the row.
    connect(&parts.ui, &UIState::revealedChanged, this, &OpenRow::refresh);
    connect(&parts.preferences, &Preferences::askToShowChanged, this, &OpenRow::refresh);
    connect(&parts.preferences, &Preferences::pasteDirectlyChanged, this, &OpenRow::refresh);
    refresh();
}

bool OpenRow::peeked() const { return parts_.ui.revealed().contains(clip_.id); }

void OpenRow::refresh() {
    const bool shown = peeked();
    if (contents_) {
        column_->removeWidget(contents_);
        // The old contents leave the layout now, and the event loop deletes them later.
        contents_->deleteLater();
    }
    contents_ = contents(shown);
    contents_->setObjectName("contents");
    column_->insertWidget(1, contents_);
    // Widgets added to a row on screen stay hidden until shown.
    contents_->show();
    setButtons(shown);
    updateGeometry();
    // reshaped lets the owner measure the row again, since its height may have changed.
    Q_EMIT reshaped();
}

QWidget* OpenRow::contents(bool shown) {
    // The cases are tried in order: a revealed secret, a hidden secret, an image with a readable
    // header, a link, then any other text. An image whose header gives no size falls through to
    // the text preview.
    if (clip_.isSecret() && shown) {
        auto* text = new ClampedText(previewText(clip_), kit::Font::mono(12.5), &Theme::ink, peekedLines);
        text->setObjectName("peekedText");
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const std::optional<TokenInfo> info = TokenInfo::read(clip_.text.value_or(""));
        // Token facts are added only when the text reads as a token.
        QWidget* facts = info ? new kit::TokenFacts(*info, parts_.clock) : nullptr;
        if (facts) facts->setObjectName("facts");
        return stack(10, {text, facts});
    }
    if (clip_.isSecret()) {
        auto* note = new kit::ExpiryNote(parts_.clock);
        note->setClip(clip_);
        // Without a masked form, the rest line shows four dots.
        auto* rest = new RestLine(clip_.masked ? qs(*clip_.masked) : QStringLiteral("••••"));
        rest->setObjectName("rest");
        return stack(6, {rest, note});
    }
    if (clip_.kind == ClipKind::image && clip_.image) {
        if (const std::optional<QSize> size = kit::Thumbnails::headerSize(*clip_.image))
            return new ImagePreview(thumbnails_, clip_.id, *clip_.image, *size, imageHeight);
    }
    if (clip_.kind == ClipKind::link)
        return new ClampedText(previewText(clip_), kit::Font::ui(13), &Theme::accentText, previewLines);
    // Files are shown in the UI font; any other text is shown in the serif font.
    const QFont font = clip_.kind == ClipKind::file ? kit::Font::ui(12.5) : kit::Font::serif(14.5);
    return new ClampedText(previewText(clip_), font, &Theme::ink2, previewLines);
}

std::optional<int> OpenRow::keyFocus() const {
    int place = 0;
    // Only KitButtons are counted, so the stretch and the "enter" label take no place; the place
    // is that of the button showing its focus.
    for (int i = 0; i < buttons_->count(); ++i) {
        const auto* button = dynamic_cast<const kit::KitButton*>(buttons_->itemAt(i)->widget());
        if (!button) continue;
        if (button->showsFocus()) return place;
        ++place;
    }
    return std::nullopt;
}

void OpenRow::setKeyFocus(int place) {
    kit::KitButton* last = nullptr;
    // The walk stops once place drops below zero, leaving `last` at that button. Place 2 gives the
    // third button; with only two buttons, the second one gets the focus.
    for (int i = 0; i < buttons_->count() && place >= 0; ++i) {
        if (auto* button = dynamic_cast<kit::KitButton*>(buttons_->itemAt(i)->widget())) {
            last = button;
            --place;
        }
    }
    // Tab's reason, so the ring shows where the keyboard is.
    if (last) last->setFocus(Qt::TabFocusReason);
}

void OpenRow::setButtons(bool shown) {
    // Peek and Pin remake the buttons: the keyboard stays where it was.
    const std::optional<int> focus = keyFocus();
    while (QLayoutItem* item = buttons_->takeAt(0)) {
        // The old buttons are deleted by the event loop, not at once.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto add = [this](const QString& label, Kind kind, auto&& action) {
        auto* button = new kit::PillButton(label, PillButtonStyle::pill(kind, true));
        connect(button, &QAbstractButton::clicked, this, std::forward<decltype(action)>(action));
        buttons_->addWidget(button);
        return button;
    };
    // Only a secret can ask for the password, and only while the preference asks to show.
    const bool asks = clip_.isSecret() && parts_.preferences.askToShow();
    // Pasting needs both the preference and the paster's permission; otherwise the button only
    // copies.
    const bool pastes = parts_.preferences.pasteDirectly() && paster_.allowed();
    add(pasteLabel(asks, pastes), Kind::primary, [this] { Q_EMIT chosen(clip_); });
    if (clip_.mixed) add(QStringLiteral("Without keys"), Kind::secondary, [this] { Q_EMIT chosenClean(clip_); });
    if (clip_.isSecret()) {
        add(QStringLiteral("Once"), Kind::secondary, [this] {
            const Clip clip = clip_;
            parts_.watcher.setOnce(clip.id, true);
            Q_EMIT chosen(clip);
        })->setToolTip(onceHelp);
    }
    // Peek appears only for a secret not yet revealed; once revealed, refresh leaves it out.
    if (clip_.isSecret() && !shown)
        add(QStringLiteral("Peek"), Kind::secondary, [this] { parts_.commands.reveal(clip_); });
    add(clip_.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), Kind::quiet,
        [this] { parts_.commands.togglePin(clip_); });
    buttons_->addStretch(1);
    buttons_->addWidget(new kit::InkLabel(QStringLiteral("enter"), kit::Font::ui(11), &Theme::ink3));
    // Buttons added while the row is on screen stay hidden until shown.
    for (int i = 0; i < buttons_->count(); ++i)
        if (QWidget* widget = buttons_->itemAt(i)->widget()) widget->show();
    if (focus) setKeyFocus(*focus);
}

// The height for a width is that of the column, with the contents at their own height for that
// width.
int OpenRow::heightForWidth(int width) const { return column_->totalHeightForWidth(width); }

QSize OpenRow::sizeHint() const { return {width(), heightForWidth(width())}; }

void OpenRow::showEvent(QShowEvent* event) {
    // Whether synthesised keys reach the display is read again at each show.
    setButtons(peeked());
    QWidget::showEvent(event);
}

void OpenRow::paintEvent(QPaintEvent*) {
    const Theme t = kit::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = 1.2;
    // The stroke's path is inset by half the 1.2 border, so the border falls wholly inside the row
    // over the filled card.
    const QRectF inside = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.fillPath(kit::Shapes::rounded(QRectF(rect()), radius), t.card());
    QColor edge = t.accentText();
    // The edge is the accent text colour at 35% opacity.
    edge.setAlphaF(0.35f);
    painter.strokePath(kit::Shapes::rounded(inside, radius - border / 2), QPen(edge, border));
}

} // namespace mulvo
