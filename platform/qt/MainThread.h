#pragma once
#include <functional>
#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include "platform/qt/HandOff.h"

namespace mulvo {

// Runs `task` on the thread of `receiver`, on a later turn of its event loop,
// unless the receiver is gone by then; callable from any thread while the
// receiver exists.
template <class Task>
void postTo(QObject& receiver, Task task) {
    QMetaObject::invokeMethod(&receiver, HandOff(std::move(task)), Qt::QueuedConnection);
}

// Runs `task` on the thread of the Qt application object, on a later turn of
// its event loop; callable from any thread while the application object
// exists. A `Seal::Post`.
void postToMainThread(std::function<void()> task);

// Slow work off the main thread: runs `work` on a thread of `pool`, then, on
// the main thread, `done` with what it returned, but only while `context` (an
// object of the main thread) still lives then. `work` must own or share all
// it reads; `done` may use the context freely. Both must be copyable.
template <class Work, class Done>
void runOffMainThread(QObject& context, Work work, Done done, QThreadPool& pool = *QThreadPool::globalInstance()) {
    // The guard is only read on the main thread, where the context dies; the
    // context itself is never touched from the worker.
    pool.start(HandOff([guard = QPointer<QObject>(&context), work = std::move(work), done = std::move(done)]() mutable {
        postToMainThread([guard, done = std::move(done), result = work()]() mutable {
            if (guard) done(std::move(result));
        });
    }));
}

} // namespace mulvo
