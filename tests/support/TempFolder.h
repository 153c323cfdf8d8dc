#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace mulvo::test {

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mulvo-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file's whole contents; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a whole file, making its folders first; with a mode, sets it after.
// Returns the file's path.
inline std::filesystem::path writeFile(const std::filesystem::path& file, std::string_view bytes,
                                       std::optional<mode_t> mode = std::nullopt) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (mode) ::chmod(file.c_str(), *mode);
    return file;
}

// A file's permission bits; 0 when it is not there.
inline mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A file of `size` bytes that holds nothing: sparse, so it costs no disk.
inline std::filesystem::path sparseFile(const std::filesystem::path& file, std::uintmax_t size) {
    { std::ofstream created(file); }
    std::filesystem::resize_file(file, size);
    return file;
}

// Sets an environment variable for the scope, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A temporary home, set as HOME, XDG_DATA_HOME and XDG_CONFIG_HOME for as
// long as it lives, so that nothing the test starts reaches the user's own.
class TempHome {
public:
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
    ScopedEnv home_{"HOME", folder_.path().string()};
    ScopedEnv data_{"XDG_DATA_HOME", (folder_.path() / "data").string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (folder_.path() / "config").string()};
};

} // namespace mulvo::test
