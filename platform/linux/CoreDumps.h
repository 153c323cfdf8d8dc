#pragma once
#include <optional>

#include <sys/types.h>

namespace mulvo::CoreDumps {

// Keeps the process's memory, and the keys in it, from leaving it: no core
// file on a crash, and not dumpable, so that other processes of the same user
// can neither attach to it nor read its memory or the private files under
// /proc/<pid>. Its own /proc/self stays readable to it. A child that executes a
// program is dumpable again (the kernel resets it on exec) but inherits the
// core limit of 0. Call it at start, before any secret is read. True when both
// took.
bool forbid();

// The process tracing this one (a debugger), as /proc/self/status names it;
// absent when none does or it cannot be read.
std::optional<pid_t> tracer();

} // namespace mulvo::CoreDumps
