// libFuzzer target for the settings store's reader: any file loads, perhaps
// with keys left out, without crashing or recursing out of stack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/FuzzCheck.h"
#include "platform/linux/JsonDefaults.h"
#include "platform/LogSink.h"

namespace {

class Silent final : public mulvo::LogSink {
public:
    void write(mulvo::LogLevel, std::string_view, std::string_view) override {}
};

// The input as a file in memory: the store reads it by path like any other.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("settings", MFD_CLOEXEC)) {
        mulvo::fuzz::check(fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Silent silent;
    mulvo::LogSink::install(&silent);
    const MemoryFile file(std::string_view(reinterpret_cast<const char*>(data), size));
    const mulvo::JsonDefaults defaults(std::filesystem::path(file.path()));
    // Every key that loaded has a value that dumps: nothing deep or invalid got through.
    for (const char* key : {"a", "b", ""})
        if (const auto value = defaults.object(key))
            (void)value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
