#pragma once
#include <type_traits>
#include <utility>

// Qt's queues and thread pool lock with futexes of their own, which
// ThreadSanitizer cannot see in an uninstrumented Qt: a task handed to another
// thread through them would look like a race with everything it carries. The
// project's own hand-offs say what Qt's locks do instead. Nothing is left in
// other builds.
#if defined(__SANITIZE_THREAD__)
#define MULVO_TSAN_HANDOFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MULVO_TSAN_HANDOFF 1
#endif
#endif

#ifdef MULVO_TSAN_HANDOFF
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
// Everything this thread did so far happens before a later MULVO_TSAN_ACQUIRE
// of the same address on any thread.
#define MULVO_TSAN_RELEASE(addr) __tsan_release(addr)
#define MULVO_TSAN_ACQUIRE(addr) __tsan_acquire(addr)
#else
#define MULVO_TSAN_RELEASE(addr) static_cast<void>(addr)
#define MULVO_TSAN_ACQUIRE(addr) static_cast<void>(addr)
#endif

namespace mulvo {

// A task for another thread, to be passed by value to a Qt queue or pool. Its
// last move lands where the receiving thread calls it, so the task itself is
// the address: released once it is in place on the sending thread, acquired
// before it runs and released after. Whichever thread drops Qt's last
// reference frees it (the sender may, after the call; the receiver's thread
// does when the receiver went first), so its end acquires too.
template <class Task>
class HandOff {
public:
    explicit HandOff(Task task) : task_(std::move(task)) { MULVO_TSAN_RELEASE(this); }
    HandOff(HandOff&& other) noexcept(std::is_nothrow_move_constructible_v<Task>) : task_(std::move(other.task_)) {
        MULVO_TSAN_RELEASE(this);
    }
    HandOff(const HandOff& other) : task_(other.task_) { MULVO_TSAN_RELEASE(this); }
    HandOff& operator=(const HandOff&) = delete;
    HandOff& operator=(HandOff&&) = delete;
    ~HandOff() { MULVO_TSAN_ACQUIRE(this); }

    void operator()() {
        MULVO_TSAN_ACQUIRE(this);
        task_();
        MULVO_TSAN_RELEASE(this);
    }

private:
    Task task_;
};

} // namespace mulvo
