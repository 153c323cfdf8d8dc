#include <memory>

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "platform/qt/MainThread.h"

namespace mulvo {
namespace {

// The worker has posted its result once the pool is idle; delivering the
// posted events then runs whatever callback is due.
void finish(QThreadPool& pool) {
    pool.waitForDone();
    QCoreApplication::sendPostedEvents();
}

TEST(RunOffMainThreadTest, WorksOnAWorkerAndAnswersOnTheMainThread) {
    QThreadPool pool;
    QObject context;
    QThread* worker = nullptr;
    QThread* answeredOn = nullptr;
    int answer = 0;
    runOffMainThread(
        context,
        [&worker] {
            worker = QThread::currentThread();
            return 42;
        },
        [&](int result) {
            answeredOn = QThread::currentThread();
            answer = result;
        },
        pool);
    finish(pool);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(answer, 42);
}

// A context gone while the work runs gets no answer; the work still ends.
TEST(RunOffMainThreadTest, NoAnswerOnceTheContextIsGone) {
    QThreadPool pool;
    auto context = std::make_unique<QObject>();
    QSemaphore started, release;
    bool worked = false, answered = false;
    runOffMainThread(
        *context,
        [&] {
            started.release();
            release.acquire();
            worked = true;
            return 1;
        },
        [&](int) { answered = true; }, pool);
    started.acquire();
    context.reset();
    release.release();
    finish(pool);
    EXPECT_TRUE(worked);
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace mulvo
