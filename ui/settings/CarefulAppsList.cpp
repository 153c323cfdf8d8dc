#include "ui/settings/CarefulAppsList.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Font.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/OutlinedCapsule.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextLine.h"
#include "ui/settings/AppChooser.h"
#include "ui/settings/FlowRow.h"
#include "watch/CarefulApps.h"
#include "watch/Preferences.h"
#include "ui/kit/Utf8.h"

namespace mulvo::settings {
namespace {

constexpr qreal symbolSize = 10, nameGap = 6, sidePadding = 11, endPadding = 6, borderWidth = 1;

// One app's chip: a check mark and the name on an accent capsule while the
// app is on, a plus on a card capsule while it is off. The whole capsule
// takes clicks; the chip only reports them, and the list decides.
class AppToggle final : public kit::KitButton {
public:
    AppToggle(const QString& name, bool on, QWidget* parent = nullptr) : KitButton(parent) {
        setText(name);
        setCheckable(true);
        setChecked(on);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    static QFont nameFont() { return kit::Font::ui(12.5, QFont::Medium); }

    QSize sizeHint() const override {
        const QSizeF name = kit::TextLine::size(nameFont(), text());
        const qreal symbol = kit::Symbols::side(symbolSize);
        return {static_cast<int>(std::ceil(sidePadding + symbol + nameGap + name.width() + sidePadding)),
                static_cast<int>(std::ceil(std::max(name.height(), symbol) + 2 * endPadding))};
    }

protected:
    // The list rebuilds the chips from the settings; a click changes nothing here.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme t = kit::theme(this);
        const bool on = isChecked();
        const QColor ink = on ? t.accentText() : t.ink2();
        const QColor fill = on ? t.accentSoft() : isLit() ? t.hover() : t.card();
        kit::paintOutlinedCapsule(painter, rect(), fill, on ? t.accentSoft() : t.line2(), borderWidth);
        const qreal symbol = kit::Symbols::side(symbolSize);
        const QRectF symbolBox(sidePadding, 0, symbol, height());
        kit::Symbols::paint(painter, symbolBox, on ? "checkmark" : "plus", symbolSize, QFont::Bold, ink);
        const qreal nameLeft = symbolBox.right() + nameGap;
        kit::TextLine::draw(painter, QRectF(nameLeft, 0, width() - nameLeft, height()), text(), nameFont(), ink);
    }

    bool hitButton(const QPoint& pos) const override { return kit::Shapes::capsule(rect()).contains(pos); }
    qreal focusRadius() const override { return height() / 2.0; }
};

// The known row that `id` names, by its own id or a Linux one; null for none.
const CarefulApps::Known* knownNamed(std::string_view id) {
    for (const CarefulApps::Known& row : CarefulApps::known())
        if (row.app.named(id)) return &row;
    return nullptr;
}

bool holdsRow(const Preferences::Strings& stored, const KnownApp& row) {
    return std::any_of(stored.begin(), stored.end(), [&row](const std::string& id) { return row.named(id); });
}

} // namespace

CarefulAppsList::CarefulAppsList(Preferences& preferences, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      add_(new kit::PillButton(QString::fromUtf8(addTitle),
                               kit::PillButtonStyle::pill(kit::PillButtonStyle::Kind::quiet, true))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* chips = new QWidget;
    flow_ = new FlowRow(chips);
    column->addWidget(chips);
    column->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &QAbstractButton::clicked, this, [this] { addApp(); });
    connect(&preferences, &Preferences::carefulAppsChanged, this, [this] { rebuild(); });
    rebuild();
}

bool CarefulAppsList::installed(std::size_t row) {
    const auto& ids = CarefulApps::known()[row].app.linuxIDs;
    return std::any_of(ids.begin(), ids.end(), [this](const std::string& id) { return entries_.byID(id); });
}

std::string CarefulAppsList::name(const std::string& id) {
    const DesktopEntry* entry = entries_.byID(id);
    return entry && !entry->name.empty() ? entry->name : id;
}

void CarefulAppsList::rebuild() {
    // The keyboard stays at the focused chip's place: on the chip made there,
    // which is the next one when that one's app went, else on the add button.
    // Hidden with the focus, a chip would pass it along the chain, past the
    // chips made after it, far down the page.
    const auto focused = std::find(chips_.begin(), chips_.end(), QApplication::focusWidget());
    const bool hadFocus = focused != chips_.end();
    const auto focusAt = static_cast<std::size_t>(focused - chips_.begin());
    const bool ringed = hadFocus && static_cast<kit::KitButton*>(*focused)->showsFocus();
    if (hadFocus) (*focused)->clearFocus();
    // A chip may be the sender of this change: it goes on a later turn.
    for (QAbstractButton* chip : chips_) {
        flow_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    const Preferences::Strings& stored = preferences_.carefulApps();
    auto place = [this](const std::string& name, bool on, auto action) {
        auto* chip = new AppToggle(qs(name), on, flow_->parentWidget());
        connect(chip, &QAbstractButton::clicked, this, action);
        flow_->addWidget(chip);
        chip->show();
        chips_.push_back(chip);
    };
    const auto& known = CarefulApps::known();
    for (std::size_t row = 0; row < known.size(); ++row)
        if (installed(row)) place(known[row].name, holdsRow(stored, known[row].app), [this, row] { toggleKnown(row); });
    std::vector<std::string> others;
    for (const std::string& id : stored)
        if (!knownNamed(id) && std::find(others.begin(), others.end(), id) == others.end()) others.push_back(id);
    for (const std::string& id : others) place(name(id), true, [this, id] { remove(id); });
    // The tab order follows the chips, then the button.
    QWidget* previous = nullptr;
    for (QAbstractButton* chip : chips_) {
        if (previous) setTabOrder(previous, chip);
        previous = chip;
    }
    if (previous) setTabOrder(previous, add_);
    updateGeometry();
    if (hadFocus)
        (focusAt < chips_.size() ? chips_[focusAt] : add_)
            ->setFocus(ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void CarefulAppsList::toggleKnown(std::size_t row) {
    const KnownApp& app = CarefulApps::known()[row].app;
    preferences_.editCarefulApps([&app](Preferences::Strings& stored) {
        if (holdsRow(stored, app))
            std::erase_if(stored, [&app](const std::string& id) { return app.named(id); });
        else
            stored.push_back(app.id);
    });
}

void CarefulAppsList::remove(const std::string& id) {
    preferences_.editCarefulApps([&id](Preferences::Strings& stored) { std::erase(stored, id); });
}

void CarefulAppsList::addApp() {
    AppChooser chooser(
        entries_, [this](const DesktopEntry& entry) { return add(entry); }, QString::fromUtf8(dialogAccept), window());
    chooser.exec();
}

std::optional<std::string> CarefulAppsList::add(const DesktopEntry& entry) {
    const CarefulApps::Known* row = knownNamed(entry.id);
    // An entry kept outside the data folders names no window: its program does.
    const bool indexed = entries_.byID(entry.id) != nullptr || entry.program.empty();
    const std::string id = row       ? row->id()
                           : indexed ? entry.id
                                     : std::filesystem::path(entry.program).filename().string();
    const Preferences::Strings& stored = preferences_.carefulApps();
    const bool on = row ? holdsRow(stored, row->app) : std::find(stored.begin(), stored.end(), id) != stored.end();
    if (on) return (entry.name.empty() ? id : entry.name) + " is on the list already.";
    preferences_.editCarefulApps([&id](Preferences::Strings& list) { list.push_back(id); });
    return std::nullopt;
}

} // namespace mulvo::settings
