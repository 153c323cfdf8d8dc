/*
 * Runs the checker as a child process and collects what it leaves behind. runChecker forks, points
 * standard input at a pipe, a file or /dev/null, sends output and errors to temporary files, arms
 * an alarm and execs the program with a filtered environment. The parent feeds the input, then
 * polls for the child's end under a 30-second deadline. It reads both files back along with the
 * exit status, the signal and the peak memory. installChecker copies the built checker into an
 * install-like tree.
 */
#include "checker/CheckerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mulvo::test {

namespace {

namespace fs = std::filesystem;

// The child wrote through the same file offset, which it left at the end, so the file is rewound
// before being read in 4096-byte blocks until fread returns zero.
std::string readAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

// Every inherited variable that begins with MULVO_ is dropped, so the test's own environment
// cannot reach a run, and only the ones the launch sets are added back.
std::vector<std::string> childEnvironment(const CheckerLaunch& launch) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "MULVO_", 6) != 0) env.emplace_back(*entry);
    if (launch.rules) env.push_back("MULVO_RULES=" + *launch.rules);
    if (launch.line) env.push_back("MULVO_LINE=" + *launch.line);
    if (launch.from) env.push_back("MULVO_INPUT=" + *launch.from);
    return env;
}

// The pointers point into strings, which must outlive the result and must not be resized, and the
// trailing nullptr ends the list as execve requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// False when the checker stopped reading before the end.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero or an error such as EPIPE, once the checker has closed its end, ends the write.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

CheckerResult runChecker(const CheckerLaunch& launch) {
    // Everything the child needs is prepared before fork.
    std::vector<std::string> argStrings{launch.argv0.value_or(launch.program.string())};
    argStrings.insert(argStrings.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> envStrings = childEnvironment(launch);
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);
    std::string program = launch.program.string();
    std::string folder = launch.folder.string();
    std::string inputFile = launch.inputFile.string();

    // Output goes to temporary files rather than pipes, so a child that writes a lot never blocks
    // while the parent is still writing its input.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int input[2];
    if (!out || !err || ::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("can't make the checker's streams");
    // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE, which writeAll reports as
    // false, instead of killing the test process.
    std::signal(SIGPIPE, SIG_IGN);

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("can't start the checker");
    if (pid == 0) {
        const int in = launch.input               ? input[0]
                       : launch.inputFile.empty() ? ::open("/dev/null", O_RDONLY)
                                                  : ::open(inputFile.c_str(), O_RDONLY);
        if (::dup2(in, 0) < 0 || ::dup2(fileno(out), 1) < 0 || ::dup2(fileno(err), 2) < 0) ::_exit(125);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        if (launch.alarmSignal == CheckerLaunch::Alarm::ignored) std::signal(SIGALRM, SIG_IGN);
        if (launch.alarmSignal == CheckerLaunch::Alarm::blocked) {
            sigset_t alarmOnly;
            sigemptyset(&alarmOnly);
            sigaddset(&alarmOnly, SIGALRM);
            ::sigprocmask(SIG_BLOCK, &alarmOnly, nullptr);
        }
        ::alarm(launch.alarmSeconds); // kept across exec: a checker that hangs is ended and fails its test
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(input[0]);
    CheckerResult result;
    if (launch.input) result.inputTaken = writeAll(input[1], *launch.input);
    // Closing the write end gives the checker end of file; with inputNeverEnds it stays open until
    // the child has ended.
    if (!launch.inputNeverEnds) ::close(input[1]);

    // The alarm above cannot end a child that ignores or blocks it: one that
    // outlives the deadline is killed, and fails its test.
    int wstatus = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        // WNOHANG lets the loop check the deadline every 2 ms, and once the deadline passes
        // SIGKILL is sent on each pass until wait4 reports the child.
        const pid_t ended = ::wait4(pid, &wstatus, WNOHANG, &usage);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() > deadline) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (launch.inputNeverEnds) ::close(input[1]);
    result.maxRssKiB = usage.ru_maxrss;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    result.out = readAll(out);
    result.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return result;
}

fs::path installChecker(const fs::path& root) {
    fs::path target = root / "bin" / "mulvo-check";
    fs::create_directories(target.parent_path());
    fs::copy_file(MULVO_CHECK_PATH, target, fs::copy_options::overwrite_existing);
    return target;
}

} // namespace mulvo::test
