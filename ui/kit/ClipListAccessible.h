#pragma once
#include <map>
#include <utility>

#include <QAccessibleWidget>

#include "store/Uuid.h"

// What assistive technology sees of a clip list: a list with a child per row
// (its title and origin line) and, for the current row, a child per shown
// button that can be pressed.
namespace mulvo::kit {

class ClipList;

class ClipListAccessible final : public QAccessibleWidget {
public:
    // Makes Qt give every clip list this interface; once per process.
    static void install();

    explicit ClipListAccessible(ClipList* list);
    ~ClipListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    ClipList* list() const;
    // The interface of a row (button -1) or of one of its buttons, made once.
    QAccessibleInterface* item(const Uuid& row, int button) const;

    mutable std::map<std::pair<Uuid, int>, QAccessible::Id> items_;
};

} // namespace mulvo::kit
