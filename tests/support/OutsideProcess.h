#pragma once
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QString>
#include <QStringList>

#include "base/FileDescriptor.h"

extern char** environ;

namespace mulvo::test {

// Another program, found on PATH, as a child of this one; killed and reaped
// when it goes. Its standard error is dropped.
//
// Started with posix_spawn, not QProcess: Qt starts a child through
// clone(CLONE_VM | CLONE_VFORK), and ThreadSanitizer's bookkeeping for a
// forked child, done in a child that shares this process's memory, lands in
// this process: the starting thread then ignores its own later accesses and
// locks, so its races go unseen and what it hands to other threads looks
// unordered. glibc's posix_spawn never enters the sanitizer.
class OutsideProcess {
public:
    // Standard output goes to `outputFile` when given, else to output().
    OutsideProcess(const QString& program, const QStringList& arguments,
                   const std::optional<std::filesystem::path>& outputFile = std::nullopt) {
        int input[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return;
        const FileDescriptor theirInput(input[1]);
        input_.emplace(input[0]);
        std::optional<FileDescriptor> theirOutput;
        if (!outputFile) {
            int output[2];
            if (::pipe2(output, O_CLOEXEC) != 0) return;
            output_.emplace(output[0]);
            theirOutput.emplace(output[1]);
            // Only this end: the program's writes still wait for room.
            ::fcntl(output[0], F_SETFL, O_NONBLOCK);
        }

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, theirInput.get(), STDIN_FILENO);
        if (outputFile)
            ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile->c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else
            ::posix_spawn_file_actions_adddup2(&actions, theirOutput->get(), STDOUT_FILENO);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        std::vector<std::string> words{program.toStdString()};
        for (const QString& argument : arguments) words.push_back(argument.toStdString());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~OutsideProcess() { kill(); }
    OutsideProcess(const OutsideProcess&) = delete;
    OutsideProcess& operator=(const OutsideProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Writes to its standard input; false when it took not all of it.
    bool write(std::string_view bytes) {
        while (!bytes.empty() && input_) {
            const ssize_t written = ::send(input_->get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return bytes.empty();
    }
    void closeInput() { input_.reset(); }

    // Whether it still runs; reaps it once it ended.
    bool running() {
        if (!started() || ended_) return false;
        ended_ = ::waitpid(pid_, nullptr, WNOHANG) != 0;
        return !ended_;
    }
    // What it wrote to its standard output so far.
    const std::string& output() {
        char buffer[4096];
        for (ssize_t got; output_ && (got = ::read(output_->get(), buffer, sizeof buffer)) > 0;)
            outputText_.append(buffer, static_cast<std::size_t>(got));
        return outputText_;
    }

    void kill() {
        if (!running()) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ended_ = true;
    }

private:
    pid_t pid_ = 0;
    bool ended_ = false;
    std::optional<FileDescriptor> input_;
    std::optional<FileDescriptor> output_;
    std::string outputText_;
};

} // namespace mulvo::test
