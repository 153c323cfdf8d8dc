#pragma once
#include <vector>

#include <QObject>

namespace mulvo::test {

// The widgets of class T below `root`, in creation order: findChildren matches
// a class without a meta-object of its own by its base.
template <class T>
std::vector<T*> all(const QObject& root) {
    std::vector<T*> found;
    for (QObject* child : root.findChildren<QObject*>())
        if (auto* widget = dynamic_cast<T*>(child)) found.push_back(widget);
    return found;
}

} // namespace mulvo::test
