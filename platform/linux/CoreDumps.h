#pragma once

namespace mulvo::CoreDumps {

// Keeps the process's memory, and the keys in it, from leaving it: no core
// file on a crash, and not dumpable, so that other processes of the same user
// can neither attach to it nor read its memory or the private files under
// /proc/<pid>. Its own /proc/self stays readable to it. A child that executes a
// program is dumpable again (the kernel resets it on exec) but inherits the
// core limit of 0. Call it at start, before any secret is read. True when both
// took.
bool forbid();

} // namespace mulvo::CoreDumps
