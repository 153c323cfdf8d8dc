#pragma once
#include <QObject>

namespace mulvo::test {

// The first widget of class T below `root`: findChild matches a class without
// a meta-object of its own by its base.
template <class T>
T* find(const QObject& root) {
    for (QObject* child : root.findChildren<QObject*>())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

} // namespace mulvo::test
