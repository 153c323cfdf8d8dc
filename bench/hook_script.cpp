// Prints a shell's hook script for a checker path, for hook_latency.py.
//   hook_script SHELL CHECKER     (SHELL: zsh, bash, fish, nushell, pwsh, xonsh)
#include <cstdio>
#include <optional>
#include <string>

#include "shellguard/ShellHooks.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: hook_script SHELL CHECKER\n", stderr);
        return 2;
    }
    const std::optional<mulvo::Shell> shell = mulvo::Shells::named(argv[1]);
    if (!shell) {
        std::fprintf(stderr, "hook_script: no shell named %s\n", argv[1]);
        return 2;
    }
    const std::string script = mulvo::ShellHooks("/", argv[2]).snippet(*shell);
    std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
}
