#pragma once
#include <functional>
#include <map>

namespace mulvo {

// The listeners of a watch, by the id listen() hands out. A listener may stop
// itself or another while it is called.
template <class... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;

    int add(Listener listener) {
        listeners_.emplace(nextID_, std::move(listener));
        return nextID_++;
    }
    // True when `id` was listening.
    bool remove(int id) { return listeners_.erase(id) > 0; }
    bool empty() const { return listeners_.empty(); }

    void call(const Args&... args) {
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners)
            if (listeners_.contains(id)) listener(args...);
    }

private:
    std::map<int, Listener> listeners_;
    int nextID_ = 1;
};

} // namespace mulvo
