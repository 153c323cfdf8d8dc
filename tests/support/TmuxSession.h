#pragma once
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace mulvo::test {

struct ProgramRun {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string output;
};

// Runs a program with its arguments (no shell in between), standard input from
// /dev/null, and gives its exit status and what it wrote to stdout and stderr.
inline ProgramRun runProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> strings = arguments;
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& argument : strings) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(channel[1], 1) < 0 || ::dup2(channel[1], 2) < 0) ::_exit(125);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(channel[1]);
    ProgramRun run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// A program in a terminal of its own: a tmux server on its own socket, so that
// tests never meet each other's sessions or the user's. The program starts with
// a bare environment (env -i) plus what the test gives. Every wait has a
// deadline and polls the screen; nothing relies on a fixed sleep.
class TmuxSession {
public:
    static constexpr std::chrono::seconds deadline{20};

    TmuxSession(const std::filesystem::path& home, const std::vector<std::string>& environment,
                const std::vector<std::string>& command)
        : socket_("mulvo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++)) {
        std::vector<std::string> start = {"new-session",
                                          "-d",
                                          "-s",
                                          "t",
                                          "-x",
                                          "160",
                                          "-y",
                                          "50",
                                          "-c",
                                          home.string(),
                                          "--",
                                          "env",
                                          "-i",
                                          "HOME=" + home.string(),
                                          "TERM=xterm-256color",
                                          "PATH=/usr/bin:/bin",
                                          "LANG=C.UTF-8"};
        start.insert(start.end(), environment.begin(), environment.end());
        start.insert(start.end(), command.begin(), command.end());
        started_ = tmux(start).status == 0;
    }
    ~TmuxSession() {
        tmux({"kill-server"});
        // A server that ends with its last session leaves its socket behind.
        const char* folder = std::getenv("TMUX_TMPDIR");
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(folder != nullptr && *folder != '\0' ? folder : "/tmp") /
                                    ("tmux-" + std::to_string(::getuid())) / socket_,
                                ignored);
    }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // Types the text as it stands (no key names), then Enter when asked.
    void type(const std::string& text, bool enter = true) {
        tmux({"send-keys", "-t", "t", "-l", "--", text});
        if (enter) tmux({"send-keys", "-t", "t", "Enter"});
    }

    // Presses keys given by tmux's names ("C-x", "Enter").
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> command = {"send-keys", "-t", "t"};
        command.insert(command.end(), names.begin(), names.end());
        tmux(command);
    }

    // Pastes the text as a terminal does, in bracketed-paste marks when the
    // program asked for them.
    void paste(const std::string& text) {
        tmux({"set-buffer", "-b", "paste", "--", text});
        tmux({"paste-buffer", "-p", "-d", "-b", "paste", "-t", "t"});
    }

    // Sends the program SIGHUP, as closing its terminal window does. (The
    // server's own way of closing, kill-server, races the program's save.)
    bool hangUp() {
        const std::string pid = tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"}).output;
        return !pid.empty() && ::kill(std::stoi(pid), SIGHUP) == 0;
    }

    // The visible screen, wrapped lines joined.
    std::string screen() { return tmux({"capture-pane", "-p", "-J", "-t", "t"}).output; }

    // Waits until the screen satisfies `test`; false at the deadline.
    bool waitFor(const std::function<bool(const std::string& screen)>& test) {
        return poll([&] { return test(screen()); });
    }
    bool waitForText(const std::string& text) {
        return waitFor([&](const std::string& shown) { return shown.find(text) != std::string::npos; });
    }
    // Counts the occurrences of `text` on the screen and waits for at least `count`.
    bool waitForCount(const std::string& text, std::size_t count) {
        return waitFor([&](const std::string& shown) {
            std::size_t found = 0;
            for (std::size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + text.size()))
                ++found;
            return found >= count;
        });
    }
    // Waits until the program has ended and its session is gone.
    bool waitForExit() {
        return poll([&] { return tmux({"has-session", "-t", "t"}).status != 0; });
    }

    // Polls `done` until it holds; false at the deadline.
    static bool poll(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> next{0};
        return next;
    }

    ProgramRun tmux(const std::vector<std::string>& arguments) const {
        std::vector<std::string> full = {"tmux", "-u", "-f", "/dev/null", "-L", socket_};
        full.insert(full.end(), arguments.begin(), arguments.end());
        return runProgram(full);
    }

    std::string socket_;
    bool started_ = false;
};

} // namespace mulvo::test
