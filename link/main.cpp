// studio.orlimont.mulvo.link [--tool PATH]
//
// The link service. The application starts it with one end of a socketpair as
// file descriptor 3, its only connection. --tool names the clipboard log tool
// (tests); by default it is the mulvo-clipboard-log beside this program.
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>

#include "link/LinkService.h"
#include "platform/linux/CoreDumps.h"

namespace {

constexpr int connectionFd = 3;

// A connected stream socket of our own machine: what the application hands over.
bool isConnection(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
    int domain = 0;
    int type = 0;
    int listening = 0;
    socklen_t size = sizeof(int);
    return ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && domain == AF_UNIX &&
           ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM &&
           ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening == 0;
}

std::string toolBeside() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path() : self.parent_path()) / "mulvo-clipboard-log";
}

} // namespace

int main(int argc, char** argv) {
    // The clipboard's texts pass through here: no core file, no same-user peeking.
    if (!mulvo::CoreDumps::forbid()) std::fputs("studio.orlimont.mulvo.link: core dumps stay on\n", stderr);
    std::string tool;
    if (argc == 1) {
        tool = toolBeside();
    } else if (argc == 3 && std::string_view(argv[1]) == "--tool" && *argv[2] != '\0') {
        tool = argv[2];
    } else {
        std::fputs("usage: studio.orlimont.mulvo.link [--tool PATH]\n", stderr);
        return 2;
    }
    if (!isConnection(connectionFd)) {
        std::fputs("studio.orlimont.mulvo.link: started by Mulvo only\n", stderr);
        return 2;
    }
    // The tool gets no share of the connection.
    ::fcntl(connectionFd, F_SETFD, FD_CLOEXEC);
    return mulvo::LinkService(connectionFd, tool).run();
}
