#include <csignal>

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "program/QuitSignals.h"
#include "support/HangGuard.h"

namespace mulvo {
namespace {

// How a signal handler stands now.
void (*handlerOf(int signal))(int) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

struct QuitCase {
    int signal;
    bool beforeTheLoop; // else while the loop runs
};

// A quit signal ends the event loop the normal way, so what runs at a normal
// quit runs; one that comes before the loop starts waits for it. Each case
// runs the loop twice: the first quit leaves nothing behind for the second.
TEST(QuitSignalsTest, AQuitSignalEndsTheEventLoopTheNormalWay) {
    const QuitCase cases[] = {{SIGTERM, true}, {SIGTERM, false}, {SIGINT, true},
                              {SIGINT, false}, {SIGHUP, true},   {SIGHUP, false}};
    const test::HangGuard neverQuits(120);
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.signal) << (c.beforeTheLoop ? " before" : " during"));
        QuitSignals quitSignals;
        int normalQuits = 0;
        const QMetaObject::Connection counted =
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&] { ++normalQuits; });
        for (int run = 1; run <= 2; ++run) {
            if (c.beforeTheLoop)
                ::raise(c.signal);
            else
                QTimer::singleShot(0, [&] { ::raise(c.signal); });
            EXPECT_EQ(QCoreApplication::exec(), 0);
            EXPECT_EQ(normalQuits, run);
        }
        QObject::disconnect(counted);
    }
}

TEST(QuitSignalsTest, TheDefaultHandlersComeBackWithTheLastInstance) {
    {
        QuitSignals quitSignals;
        EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
    }
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) EXPECT_EQ(handlerOf(signal), SIG_DFL) << strsignal(signal);
}

} // namespace
} // namespace mulvo
