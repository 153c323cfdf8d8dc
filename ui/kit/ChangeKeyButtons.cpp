#include "ui/kit/ChangeKeyButtons.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>

#include "app/Opening.h"
#include "app/UIState.h"
#include "store/KeyBook.h"
#include "store/KeyPages.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextLine.h"
#include "watch/Watcher.h"

namespace mulvo::kit {
namespace {

constexpr qreal symbolGap = 4;

// A check mark and "Changed" in the good colour.
class ChangedLabel final : public QWidget {
public:
    explicit ChangedLabel(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text());
    }

    QSize sizeHint() const override {
        const QSizeF words = TextLine::size(font(), text());
        return QSizeF(Symbols::side(size) + symbolGap + words.width(), std::max(words.height(), Symbols::side(size)))
                   .toSize() +
               QSize(1, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QColor colour = theme(this).good();
        const qreal side = Symbols::side(size);
        Symbols::paint(painter, QRectF(0, (height() - side) / 2, side, side), "checkmark", size, QFont::DemiBold,
                       colour);
        TextLine::draw(painter, QRectF(side + symbolGap, 0, width() - side - symbolGap, height()), text(), font(),
                       colour);
    }

private:
    static constexpr qreal size = 12.5;
    static QFont font() { return Font::ui(size, QFont::DemiBold); }
    static QString text() { return QStringLiteral("Changed"); }
};

} // namespace

QString ChangeKeyButtons::linkTitle(const std::string& service) {
    return QStringLiteral("Change it at ") + QString::fromStdString(service) + QStringLiteral(" \u2192");
}

ChangeKeyButtons::ChangeKeyButtons(KeyBookAccess access, Opener* opener, std::string kind,
                                   std::optional<std::string> fingerprint, QWidget* parent)
    : QWidget(parent),
      access_(access),
      opener_(opener),
      kind_(std::move(kind)),
      fingerprint_(std::move(fingerprint)),
      stack_(new QHBoxLayout(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(8);
    stack_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    connect(&access_.watcher, &Watcher::revisionChanged, this, &ChangeKeyButtons::rebuild);
    rebuild();
}

bool ChangeKeyButtons::isChanged() const {
    if (!fingerprint_) return false;
    const auto& prints = access_.keys.prints();
    const auto print = std::ranges::find(prints, *fingerprint_, &KeyPrint::fingerprint);
    return print != prints.end() && print->changed;
}

void ChangeKeyButtons::rebuild() {
    // A rebuild may run inside a button's own click: its widgets go later.
    while (QLayoutItem* item = stack_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (isChanged()) {
        stack_->addWidget(new ChangedLabel(this), 0, Qt::AlignVCenter);
    } else {
        if (const auto page = KeyPages::page(kind_)) {
            auto* link = new PillButton(linkTitle(page->service),
                                        PillButtonStyle::pill(PillButtonStyle::Kind::primary, true), this);
            connect(link, &PillButton::clicked, this,
                    [this, url = page->url] { Opening::keyPage(opener_, url, access_.ui); });
            stack_->addWidget(link, 0, Qt::AlignVCenter);
        }
        if (fingerprint_) {
            auto* mark = new PillButton(QStringLiteral("I've changed it"),
                                        PillButtonStyle::pill(PillButtonStyle::Kind::secondary, true), this);
            connect(mark, &PillButton::clicked, this, &ChangeKeyButtons::markChanged);
            stack_->addWidget(mark, 0, Qt::AlignVCenter);
        }
    }
    setVisible(stack_->count() > 0);
    updateGeometry();
}

void ChangeKeyButtons::markChanged() {
    // The change may rebuild the section that holds these buttons.
    const KeyBookAccess access = access_;
    access.keys.markChanged(*fingerprint_);
    // The mark holds for this run even when it could not be written; the
    // toast then says that it may not outlive a restart.
    const bool saved = access.keys.save();
    access.watcher.changed();
    access.ui.say(saved ? toastSaved : toastUnsaved);
}

} // namespace mulvo::kit
