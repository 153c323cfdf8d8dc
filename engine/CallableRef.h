#pragma once
#include <memory>
#include <type_traits>
#include <utility>

namespace mulvo {

template <typename Signature>
class CallableRef;

// A reference to a callable for a callback that is called, never kept: unlike
// std::function it neither copies the callable nor allocates, which matters on
// paths run for every line. The callable must outlive the reference (a lambda
// passed straight to a call does).
template <typename R, typename... Args>
class CallableRef<R(Args...)> {
public:
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, CallableRef> &&
                                                      std::is_invocable_r_v<R, F&, Args...>>>
    CallableRef(F&& callable) noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

} // namespace mulvo
