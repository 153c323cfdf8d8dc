#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace mulvo::test {

// A folder first on PATH with a stand-in xdg-open that records, in a file of
// its own per run, its seal state, its session and its arguments, then acts
// by the address: one holding "no-browser" finds nothing to open it with, as
// xdg-open says it and fails; one holding "foreground" keeps running, as
// xdg-open that runs the browser itself, until the stand-in is gone; any
// other opens at once.
class XdgOpenStandIn {
public:
    XdgOpenStandIn() : path_(bin() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {
        namespace fs = std::filesystem;
        fs::create_directories(folder_.path() / "bin");
        fs::create_directories(runs());
        const fs::path script = folder_.path() / "bin" / "xdg-open";
        std::ofstream(script)
            << "#!/bin/sh\n"
               "out=\""
            << runs().string()
            << "/run-$$\"\n"
               "{ grep -E '^(Seccomp|NoNewPrivs):' /proc/$$/status\n"
               "  for a in \"$@\"; do echo \"argument: $a\"; done\n"
               "  echo \"session: $(cut -d' ' -f6 /proc/$$/stat)\"; } >\"$out.tmp\"\n"
               "mv \"$out.tmp\" \"$out\"\n"
               "case \"$1\" in\n"
               "*no-browser*) echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3 ;;\n"
               "*foreground*) while [ -d \""
            << runs().string()
            << "\" ]; do sleep 0.05; done ;;\n"
               "esac\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    XdgOpenStandIn(const XdgOpenStandIn&) = delete;
    XdgOpenStandIn& operator=(const XdgOpenStandIn&) = delete;

    // PATH with the stand-in first.
    const std::string& path() const { return path_; }
    std::filesystem::path runs() const { return folder_.path() / "runs"; }
    // The runs recorded so far.
    std::size_t count() const {
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(runs()))
            files += entry.path().extension() != ".tmp";
        return files;
    }

private:
    std::string bin() const { return (folder_.path() / "bin").string(); }
    TempFolder folder_;
    std::string path_;
};

} // namespace mulvo::test
