// Asks polkit once and prints the answer: "passed", "refused",
// "unavailable: <why>" or "no agent: <why>". The action is the first
// argument, else our own.
#include <cstdio>

#include <glib.h>

#include "platform/linux/PolkitOwnerAuth.h"

int main(int argc, char** argv) {
    mulvo::PolkitOwnerAuth auth(argc > 1 ? argv[1] : mulvo::PolkitOwnerAuth::revealAction);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    auth.ask("peek at your secret", [loop](const mulvo::OwnerAuthAnswer& answer) {
        using Outcome = mulvo::OwnerAuthAnswer::Outcome;
        if (answer.outcome == Outcome::passed) std::puts("passed");
        if (answer.outcome == Outcome::refused) std::puts("refused");
        if (answer.outcome == Outcome::unavailable) std::printf("unavailable: %s\n", answer.why.c_str());
        if (answer.outcome == Outcome::noAgent) std::printf("no agent: %s\n", answer.why.c_str());
        g_main_loop_quit(loop);
    });
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
