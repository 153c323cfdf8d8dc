#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/linux/SecretServiceKeyStore.h"
#include "store/ClipLog.h"
#include "store/HistoryKey.h"
#include "support/DesktopSupport.h"
#include "support/ProcessMemory.h"
#include "support/ServerWindow.h"
#include "support/SilentPeers.h"
#include "support/TempFolder.h"
#include "support/TrayHost.h"
#include "support/UserFolders.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;

// A fake GitHub token, spelt in pieces so that no scanner takes this file for a leak.
const std::string fakeKey = std::string("ghp_") + "Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p1";

std::string run(const QString& program, const QStringList& arguments) { return runOutside(program, arguments); }

// The window ids the window manager manages now (mapped top-level windows).
std::vector<std::string> managedWindows() {
    std::vector<std::string> ids;
    std::istringstream list(run("xprop", {"-root", "-notype", "_NET_CLIENT_LIST"}));
    std::string word;
    while (list >> word)
        if (word.starts_with("0x")) ids.push_back(word.substr(0, word.find(',')));
    return ids;
}

// The id of the process's main window while it is mapped, else "": its
// other windows (the corner card) have titles of their own.
std::string mainWindow(qint64 pid) {
    for (const std::string& id : managedWindows()) {
        const QString window = QString::fromStdString(id);
        const std::string line = run("xprop", {"-id", window, "-notype", "_NET_WM_PID"});
        if (line.find("= " + std::to_string(pid) + "\n") == std::string::npos) continue;
        if (run("xprop", {"-id", window, "-notype", "_NET_WM_NAME"}) == "_NET_WM_NAME = \"Mulvo\"\n") return id;
    }
    return {};
}
bool windowMapped(qint64 pid) { return !mainWindow(pid).empty(); }

bool hushed() {
    return run("timeout", {"2", "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"})
               .find("org.nspasteboard.ConcealedType") != std::string::npos;
}

// The "Seccomp:" mode of a process: 0 none, 2 filtered.
std::string seccomp(qint64 pid) {
    const std::string status = test::fileBytes("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("Seccomp:\t");
    return at == std::string::npos ? "?" : status.substr(at + 9, 1);
}

// The first child of `pid` whose command line holds `name`; 0 when none runs.
pid_t childNamed(qint64 pid, const std::string& name) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::istringstream children(test::fileBytes(proc + "/task/" + std::to_string(pid) + "/children"));
    for (pid_t child = 0; children >> child;)
        if (test::fileBytes("/proc/" + std::to_string(child) + "/cmdline").find(name) != std::string::npos)
            return child;
    return 0;
}

// Core files land in the crashing program's folder, where the pattern is a
// plain name; elsewhere they cannot be looked for here.
bool coresLandInTheFolder() {
    const std::string pattern = test::fileBytes("/proc/sys/kernel/core_pattern");
    return !pattern.empty() && pattern.front() != '|' && pattern.find('/') == std::string::npos;
}

// The width and height a PNG file's header gives; absent for anything else.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const fs::path& file) {
    const std::string data = test::fileBytes(file);
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || data.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
        return value;
    };
    return std::pair{word(16), word(20)};
}

// The program started under a tracer, this test, that holds it from its exec
// on, as a debugger would: every stop it makes is let go, its signals passed on.
class Traced {
public:
    Traced(const QProcessEnvironment& environment, const QStringList& arguments, const fs::path& errors) {
        std::vector<std::string> words{MULVO_PROGRAM};
        for (const QString& argument : arguments) words.push_back(argument.toStdString());
        // LeakSanitizer cannot run under a tracer and would fail the exit.
        QProcessEnvironment traced = environment;
        const QString asan = traced.value("ASAN_OPTIONS");
        traced.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
        std::vector<std::string> settings;
        for (const QString& setting : traced.toStringList()) settings.push_back(setting.toStdString());
        const auto pointers = [](std::vector<std::string>& strings) {
            std::vector<char*> list;
            for (std::string& string : strings) list.push_back(string.data());
            list.push_back(nullptr);
            return list;
        };
        std::vector<char*> argv = pointers(words);
        std::vector<char*> envp = pointers(settings);
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(errorFile, STDERR_FILENO);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(errorFile);
    }
    ~Traced() {
        if (pid_ <= 0 || status_) return;
        ::kill(pid_, SIGKILL);
        while (!serve()) {}
    }
    Traced(const Traced&) = delete;
    Traced& operator=(const Traced&) = delete;

    // Lets the program go on from each stop it made; true once it has ended.
    bool serve() {
        if (pid_ <= 0 || status_) return true;
        for (int status = 0; ::waitpid(pid_, &status, WNOHANG) == pid_;) {
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                status_ = status;
                return true;
            }
            const int signal = WIFSTOPPED(status) ? WSTOPSIG(status) : 0;
            ::ptrace(PTRACE_CONT, pid_, nullptr, signal == SIGTRAP ? 0 : signal);
        }
        return false;
    }
    std::optional<int> exitCode() const {
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A user of the session with folders of their own, starting Mulvo.
class LaunchTest : public testing::Test {
protected:
    LaunchTest() : environment(userEnvironment(folder.path())) {}
    ~LaunchTest() override {
        for (auto& process : processes) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Onboarding finished, as the settings file says, with `more` settings.
    void welcomed(const std::string& more = {}) {
        const fs::path suite = folder.path() / "config" / "studio.orlimont.mulvo";
        fs::create_directories(suite);
        std::ofstream(suite / "studio.orlimont.mulvo.json") << R"({"welcomed": true)" << more << "}";
    }

    QProcess& start(const QStringList& arguments, const QProcessEnvironment& with) {
        processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *processes.back();
        process.setProcessEnvironment(with);
        process.setWorkingDirectory(QString::fromStdString((folder.path() / "home").string()));
        process.start(MULVO_PROGRAM, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        return process;
    }
    QProcess& start(const QStringList& arguments = {}) { return start(arguments, environment); }

    static bool ended(QProcess& process) {
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    }
    static bool endedWell(QProcess& process) {
        return ended(process) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    static void stop(QProcess& process, int signal) { ::kill(static_cast<pid_t>(process.processId()), signal); }
    void copyKey() { copyOutside("export GITHUB_TOKEN=" + fakeKey); }

    TempFolder folder;
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(LaunchTest, ALoginItemStartStaysInTheTraySealedAndHushesACopiedKey) {
    welcomed();
    QProcess& mulvo = start({"--autostart"});
    ASSERT_TRUE(waitUntil(inTray, std::chrono::seconds(30)));
    EXPECT_EQ(seccomp(mulvo.processId()), "2");
    copyKey();
    EXPECT_TRUE(waitUntil(hushed, std::chrono::seconds(30)));
    EXPECT_FALSE(windowMapped(mulvo.processId()));
    stop(mulvo, SIGTERM);
    EXPECT_TRUE(endedWell(mulvo));
}

TEST_F(LaunchTest, ACopiedKeyIsHeldBackFromACarefulAppUntilTheAnswer) {
    welcomed(R"(, "carefulApps": ["mulvo-paste-target"], "askToShow": false)");
    start({"--autostart"});
    ASSERT_TRUE(waitUntil(inTray, std::chrono::seconds(30)));
    QProcess target;
    target.start(MULVO_PASTE_TARGET, {});
    std::string out;
    const auto said = [&] {
        out += target.readAllStandardOutput().toStdString();
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return said().find("ready ") != std::string::npos; }));
    const auto prompt = [] {
        return !run("xdotool", {"search", "--onlyvisible", "--name", "^Mulvo paste guard$"}).empty();
    };
    // The prompt up and holding the keys: Escape sent before the grab would go to the target.
    XcbConnection x;
    const auto promptHoldsTheKeys = [&] { return prompt() && keyboardHeldElsewhere(x); };

    copyOutside("an ordinary line");
    run("xdotool", {"key", "ctrl+v"});
    EXPECT_TRUE(waitUntil([&] { return said().find("text an ordinary line") != std::string::npos; }));

    copyKey();
    ASSERT_TRUE(waitUntil(hushed, std::chrono::seconds(30)));
    run("xdotool", {"key", "ctrl+v"});
    EXPECT_TRUE(waitUntil(promptHoldsTheKeys));
    run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !prompt(); }));
    // Only the ordinary line's paste arrived.
    EXPECT_EQ(said().find("paste\n"), said().rfind("paste\n")) << said();
    target.kill();
    target.waitForFinished(2000);
}

TEST_F(LaunchTest, OnlyTheExactSwitchLeavesTheSealOffAndAStartByHandMapsTheWindow) {
    welcomed();
    struct Case {
        const char* argument;
        const char* mode;
    };
    for (const Case c : {Case{"--no-seal", "0"}, Case{"--No-Seal", "2"}}) {
        SCOPED_TRACE(c.argument);
        QProcess& mulvo = start({c.argument});
        EXPECT_TRUE(waitUntil([&] { return windowMapped(mulvo.processId()); }, std::chrono::seconds(30)));
        EXPECT_EQ(seccomp(mulvo.processId()), c.mode);
        stop(mulvo, SIGTERM);
        EXPECT_TRUE(endedWell(mulvo));
    }
}

TEST_F(LaunchTest, ALaterStartShowsTheRunningWindowAndADemoRunsBeside) {
    welcomed();
    QProcess& first = start({"--autostart"});
    ASSERT_TRUE(waitUntil(inTray, std::chrono::seconds(30)));

    QProcess& quiet = start({"--autostart"});
    EXPECT_TRUE(endedWell(quiet));
    EXPECT_FALSE(windowMapped(first.processId()));

    QProcess& second = start();
    EXPECT_TRUE(endedWell(second));
    EXPECT_TRUE(waitUntil([&] { return windowMapped(first.processId()); }, std::chrono::seconds(30)));

    QProcessEnvironment demoEnvironment = environment;
    demoEnvironment.insert("MULVO_DEMO", "1");
    QProcess& demo = start({"--autostart"}, demoEnvironment);
    EXPECT_TRUE(waitUntil([&] { return windowMapped(demo.processId()); }, std::chrono::seconds(30)));
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(demo, SIGINT);
    stop(first, SIGTERM);
    EXPECT_TRUE(endedWell(demo));
    EXPECT_TRUE(endedWell(first));
}

// A program of the same user holding idle connections to the running one does
// not keep a later start from being heard; a running one that never answers
// makes the later start say so and fail.
TEST_F(LaunchTest, ALaterStartIsHeardPastIdleConnectionsAndSaysWhenUnanswered) {
    welcomed();
    const fs::path instance = folder.path() / "run/studio.orlimont.mulvo";
    QProcess& first = start({"--autostart"});
    ASSERT_TRUE(waitUntil(inTray, std::chrono::seconds(30)));
    // Connections that say nothing, renewed all the while the later start
    // runs, as a program trying to crowd it out would keep them.
    SilentPeers idle(instance / "instance.socket");
    idle.renew(64);
    QProcess& second = start();
    EXPECT_TRUE(waitUntil([&] {
        idle.renew(64);
        return second.state() == QProcess::NotRunning;
    }));
    EXPECT_TRUE(endedWell(second));
    EXPECT_TRUE(waitUntil([&] { return windowMapped(first.processId()); }, std::chrono::seconds(30)));
    stop(first, SIGTERM);
    ASSERT_TRUE(endedWell(first));

    // Holds the lock and listens, and never reads a line.
    const FileDescriptor lock(::open((instance / "instance.lock").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
    fs::remove(instance / "instance.socket");
    const FileDescriptor hung(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (instance / "instance.socket").string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(hung.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(hung.get(), 8), 0);
    QProcess& unanswered = start();
    ASSERT_TRUE(ended(unanswered));
    EXPECT_EQ(unanswered.exitCode(), 1);
    EXPECT_EQ(unanswered.readAllStandardError().toStdString(),
              "Mulvo is already running, but it didn't answer, so its window wasn't shown.\n");
}

TEST_F(LaunchTest, AQuitSignalRightAfterAHushSavesTheHistory) {
    welcomed();
    QProcess& mulvo = start({"--autostart"});
    ASSERT_TRUE(waitUntil(inTray, std::chrono::seconds(30)));
    copyKey();
    ASSERT_TRUE(waitUntil(hushed, std::chrono::seconds(30)));
    stop(mulvo, SIGTERM);
    ASSERT_TRUE(endedWell(mulvo));

    SecretServiceKeyStore keyring;
    const LoadedKey key = HistoryKey::load(keyring);
    ASSERT_TRUE(key.stored);
    const auto clips = ClipLog::read(folder.path() / "data" / "Mulvo" / "history.sealed", key.key);
    ASSERT_TRUE(clips);
    ASSERT_EQ(clips->size(), 1u);
    EXPECT_TRUE(clips->front().isSecret());
    EXPECT_NE(clips->front().text.value_or("").find(fakeKey), std::string::npos);
}

// A program that owns the clipboard as it quits asks the clipboard manager to
// save the contents; a hushed key must not be among them, whichever way it
// quits. The quit leaves a blank copy of its own in the key's place, which the
// manager is asked to save: proof that it would have been asked for the key.
TEST_F(LaunchTest, AQuitHandsNoHushedKeyToTheClipboardManager) {
    welcomed();
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "Quit Mulvo");
        QProcess manager;
        manager.start(MULVO_STAND_IN_MANAGER, {});
        std::string said;
        ASSERT_TRUE(waitUntil([&] {
            said += manager.readAllStandardOutput().toStdString();
            return said == "ready\n";
        }));
        QProcess& mulvo = start();
        ASSERT_TRUE(waitUntil([&] { return windowMapped(mulvo.processId()); }, std::chrono::seconds(30)));
        copyKey();
        ASSERT_TRUE(waitUntil(hushed, std::chrono::seconds(30)));
        if (bySignal) {
            stop(mulvo, SIGTERM);
        } else {
            run("xdotool",
                {"windowactivate", "--sync", QString::fromStdString(mainWindow(mulvo.processId())), "key", "ctrl+q"});
        }
        ASSERT_TRUE(endedWell(mulvo));
        // The manager prints what it saved before it answers the quitting owner.
        said += manager.readAllStandardOutput().toStdString();
        EXPECT_EQ(said.find(fakeKey), std::string::npos) << said;
        EXPECT_NE(said.find("asked\n"), std::string::npos) << said;
        EXPECT_NE(said.find("saved UTF8_STRING  \n"), std::string::npos) << said;
        manager.kill();
        manager.waitForFinished(2000);
    }
}

TEST_F(LaunchTest, TheProgramAndItsLinkServiceKeepTheirMemoryAndACrashLeavesNoCore) {
    welcomed();
    // The program starts with as high a core limit as it may have.
    rlimit before{};
    ::getrlimit(RLIMIT_CORE, &before);
    rlimit raised = before;
    raised.rlim_cur = raised.rlim_max;
    ::setrlimit(RLIMIT_CORE, &raised);
    QProcess& mulvo = start({"--autostart"});
    ::setrlimit(RLIMIT_CORE, &before);
    ASSERT_TRUE(waitUntil(inTray, std::chrono::seconds(30)));
    pid_t link = 0;
    ASSERT_TRUE(waitUntil([&] { return (link = childNamed(mulvo.processId(), "mulvo.link")) != 0; }));
    for (const pid_t pid : {static_cast<pid_t>(mulvo.processId()), link}) {
        SCOPED_TRACE(pid);
        EXPECT_EQ(test::coreLimit(pid), "0");
        EXPECT_NE(test::readableBySameUser(pid), std::optional(true));
    }

    copyKey();
    ASSERT_TRUE(waitUntil(hushed, std::chrono::seconds(30)));
    stop(mulvo, SIGSEGV);
    ASSERT_TRUE(ended(mulvo));
    EXPECT_EQ(mulvo.exitStatus(), QProcess::CrashExit);
    if (!coresLandInTheFolder()) return;
    for (const auto& entry : fs::directory_iterator(folder.path() / "home"))
        EXPECT_FALSE(entry.path().filename().string().starts_with("core")) << entry.path();
}

// A program of the same user that holds Mulvo from its exec on keeps its hold
// after Mulvo locks itself, and could read every key: Mulvo refuses to go on,
// unless the debugger is wanted.
TEST_F(LaunchTest, ATracerHoldingItFromTheStartIsRefusedUnlessWanted) {
    welcomed();
    const fs::path errors = folder.path() / "errors";
    {
        Traced mulvo(environment, {"--autostart"}, errors);
        ASSERT_TRUE(waitUntil([&] { return mulvo.serve() || inTray(); }, std::chrono::seconds(30)));
        EXPECT_FALSE(inTray());
        EXPECT_EQ(mulvo.exitCode(), std::optional(1));
        const std::string said = test::fileBytes(errors);
        EXPECT_TRUE(said.starts_with("Mulvo won't start while another program traces it (process ")) << said;
        EXPECT_TRUE(said.ends_with("To debug Mulvo on purpose, start it with --allow-debugger.\n")) << said;
    }
    Traced wanted(environment, {"--autostart", "--allow-debugger"}, errors);
    ASSERT_TRUE(waitUntil([&] { return wanted.serve() || inTray(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(inTray()) << test::fileBytes(errors);
}

TEST_F(LaunchTest, ADemoShowsItsWindowWatchesNothingAndLeavesNoFolder) {
    QProcessEnvironment demoEnvironment = environment;
    demoEnvironment.insert("MULVO_DEMO", "1");
    QProcess& demo = start({}, demoEnvironment);
    ASSERT_TRUE(waitUntil([&] { return windowMapped(demo.processId()); }, std::chrono::seconds(30)));
    EXPECT_FALSE(fs::is_empty(folder.path() / "tmp"));
    copyKey();
    // Nothing would hush it: give a watcher ten of its polls to prove that.
    waitUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_FALSE(hushed());
    stop(demo, SIGINT);
    EXPECT_TRUE(endedWell(demo));
    EXPECT_TRUE(fs::is_empty(folder.path() / "tmp"));
}

TEST_F(LaunchTest, AScreenshotRequestWritesTheWindowAtItsSizeAndQuits) {
    const fs::path shot = folder.path() / "history-night.png";
    QProcessEnvironment shooting = environment;
    for (const auto& [name, value] : {std::pair{"MULVO_DEMO", "1"},
                                      {"MULVO_SHOW", "history"},
                                      {"MULVO_THEME", "night"},
                                      {"MULVO_SIZE", "1280x800"},
                                      {"MULVO_SHOT_QUIT", "1"}})
        shooting.insert(name, value);
    shooting.insert("MULVO_SHOT_FILE", QString::fromStdString(shot.string()));
    QProcess& mulvo = start({}, shooting);
    EXPECT_TRUE(waitUntil([&] { return mulvo.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    EXPECT_EQ(mulvo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(mulvo.exitCode(), 0);
    EXPECT_EQ(pngSize(shot), std::pair(1280u, 800u));
}

TEST_F(LaunchTest, WithoutADisplayItSaysSoAndWritesNothing) {
    QProcessEnvironment bare = environment;
    bare.remove("DISPLAY");
    QProcess& mulvo = start({}, bare);
    ASSERT_TRUE(ended(mulvo));
    EXPECT_EQ(mulvo.exitCode(), 1);
    EXPECT_EQ(mulvo.readAllStandardError().toStdString(), "Mulvo needs an X11 display (DISPLAY is not set).\n");
    for (const char* sub : {"config", "data", "run", "tmp"}) EXPECT_TRUE(fs::is_empty(folder.path() / sub)) << sub;
}

} // namespace
} // namespace mulvo::test
