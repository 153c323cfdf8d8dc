/*
 * Runs a separate probe program as different users and with different bus settings, then checks
 * the one line it prints for each polkit outcome. run gathers a shell command's whole output
 * through popen, and each test compares that text with an expected answer. Under root, one test
 * runs a copy of the probe as nobody, so polkit sees an unprivileged caller.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace mulvo::test {
namespace {

// The probe's one line of output for `command`.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    // On a failed popen the empty string comes back, which no expectation matches.
    if (!pipe) return output;
    // A line longer than 511 characters arrives in pieces that the loop joins.
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    ::pclose(pipe);
    return output;
}

const std::string probe = MULVO_POLKIT_PROBE;

TEST(PolkitOwnerAuth, RootPassesWithoutAPrompt) {
    if (::getuid() != 0) GTEST_SKIP() << "polkit lets only root through without asking";
    EXPECT_EQ(run(probe), "passed\n");
}

TEST(PolkitOwnerAuth, AUserWithoutAnAgentIsToldSoNotAnError) {
    std::string command = probe;
    TempFolder shared;
    if (::getuid() == 0) {
        // Run as nobody, from a folder everyone can read.
        const std::filesystem::path copy = shared.path() / "probe";
        std::filesystem::copy_file(probe, copy);
        ::chmod(shared.path().c_str(), 0755);
        ::chmod(copy.c_str(), 0755);
        // setpriv drops the uid, gid and supplementary groups before running the copy.
        command = "setpriv --reuid=nobody --regid=nogroup --clear-groups " + copy.string();
    }
    EXPECT_EQ(run(command), "no agent: polkit found no authentication agent for studio.orlimont.mulvo.reveal\n");
}

TEST(PolkitOwnerAuth, AnActionNotInstalledIsUnavailableAndNamed) {
    const std::string answer = run(probe + " studio.orlimont.mulvo.not-installed");
    EXPECT_TRUE(answer.starts_with("unavailable: polkit could not check studio.orlimont.mulvo.not-installed: "))
        << answer;
}

TEST(PolkitOwnerAuth, NoPolkitIsUnavailable) {
    TempFolder empty;
    // The bus address names a socket that was never created, so no polkit can be reached.
    const std::string answer =
        run("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (empty.path() / "no-bus").string() + " " + probe);
    EXPECT_TRUE(answer.starts_with("unavailable: ")) << answer;
}

} // namespace
} // namespace mulvo::test
