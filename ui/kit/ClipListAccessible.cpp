/*
 * Exposes a ClipList to assistive technology: a factory installed with Qt gives each clip list a
 * ClipListAccessible, whose children are an Item per row followed by an Item per button of the
 * hovered row. Items are keyed by clip id and button index, not by position, and find their row
 * again at each query. So they follow the rows through setClips, and report nothing once their row
 * is gone or, for a button, no longer hovered. Each Item is made once, registered with Qt for an
 * id, and deleted with the list's interface.
 */
#include "ui/kit/ClipListAccessible.h"

#include <QPointer>

#include "ui/kit/ClipList.h"

namespace mulvo::kit {
namespace {

// Returning null for any other object leaves it to Qt's other factories.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* list = dynamic_cast<ClipList*>(object)) return new ClipListAccessible(list);
    return nullptr;
}

// A row, or one of the current row's buttons.
class Item final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // button is -1 for the row itself, or an index into ClipList::buttons of that row.
    Item(ClipList* list, Uuid row, int button) : list_(list), row_(row), button_(button) {}

    // list_ is a QPointer, so once the list is destroyed it reads null and an Item still held
    // elsewhere reports itself invalid.
    bool isValid() const override { return list_ && place(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        const auto at = place();
        if (!at || (kind != QAccessible::Name && kind != QAccessible::Description)) return {};
        // A button gives only its label as its name; a row names itself by its title and describes
        // itself by its origin line.
        if (button_ >= 0) return kind == QAccessible::Name ? at->second->item.label : QString();
        const ClipRecord& record = list_->record(at->first);
        return kind == QAccessible::Name ? record.title.left(ClipRecord::titleCharacters) : record.origin;
    }
    QRect rect() const override {
        const auto at = place();
        if (!at) return {};
        // Both boxes are in the list's coordinates; only the top-left is mapped to the screen.
        const QRect box = button_ >= 0 ? at->second->rect.toAlignedRect() : list_->rowRect(at->first);
        return {list_->mapToGlobal(box.topLeft()), box.size()};
    }
    QAccessible::Role role() const override { return button_ >= 0 ? QAccessible::Button : QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !list_ || !list_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface && button_ >= 0) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        const auto at = place();
        if (at && at->second && name == pressAction()) list_->press(at->first, at->second->item.action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The row's index and, for a button, where it is; absent once the row
    // is gone or the button no longer shown.
    std::optional<std::pair<std::size_t, std::optional<ClipList::Button>>> place() const {
        // A linear scan by clip id on every query, so the index stays right after the rows are
        // replaced or reordered.
        for (std::size_t row = 0; row < list_->count(); ++row) {
            if (list_->record(row).bare.id != row_) continue;
            if (button_ < 0) return std::pair(row, std::optional<ClipList::Button>());
            const auto buttons = list_->buttons(row);
            // Buttons exist only on the hovered row: with 3 buttons shown, button 3 has no place,
            // and neither does any button of a row no longer hovered.
            if (list_->hoveredRow() != row || button_ >= static_cast<int>(buttons.size())) return std::nullopt;
            return std::pair(row, std::optional(buttons[static_cast<std::size_t>(button_)]));
        }
        return std::nullopt;
    }

    QPointer<ClipList> list_;
    Uuid row_;
    int button_;
};

} // namespace

// The static's initializer runs once, even across threads, so later calls install nothing more.
void ClipListAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

ClipListAccessible::ClipListAccessible(ClipList* list) : QAccessibleWidget(list, QAccessible::List) {}

ClipListAccessible::~ClipListAccessible() {
    for (const auto& [key, id] : items_) QAccessible::deleteAccessibleInterface(id);
}

ClipList* ClipListAccessible::list() const { return static_cast<ClipList*>(widget()); }

QAccessibleInterface* ClipListAccessible::item(const Uuid& row, int button) const {
    const auto key = std::pair(row, button);
    // Qt expects the same interface each time a child is asked for, so items already made are
    // found again by their id.
    if (const auto found = items_.find(key); found != items_.end())
        return QAccessible::accessibleInterface(found->second);
    auto* made = new Item(list(), row, button);
    items_.emplace(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

// Rows come first, then the hovered row's buttons: 10 rows with 3 buttons shown give 13 children,
// the buttons at 10 to 12.
int ClipListAccessible::childCount() const {
    const auto hovered = list()->hoveredRow();
    return static_cast<int>(list()->count() + (hovered ? list()->buttons(*hovered).size() : 0));
}

QAccessibleInterface* ClipListAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    const auto at = static_cast<std::size_t>(index);
    if (at < list()->count()) return item(list()->record(at).bare.id, -1);
    // childCount counts indexes past the rows only when a row is hovered, so hoveredRow holds a
    // value here.
    const std::size_t row = *list()->hoveredRow();
    return item(list()->record(row).bare.id, static_cast<int>(at - list()->count()));
}

int ClipListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; i < childCount(); ++i)
        if (this->child(i) == child) return i;
    return -1;
}

QAccessibleInterface* ClipListAccessible::childAt(int x, int y) const {
    // x and y are screen coordinates; buttons are tried first because they lie over the hovered
    // row.
    const QPoint point = list()->mapFromGlobal(QPoint(x, y));
    if (const auto hovered = list()->hoveredRow()) {
        const auto buttons = list()->buttons(*hovered);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].rect.contains(point)) return child(static_cast<int>(list()->count() + i));
    }
    const auto row = list()->rowAt(point);
    return row ? child(static_cast<int>(*row)) : nullptr;
}

} // namespace mulvo::kit
