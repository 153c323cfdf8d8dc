#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Runs the built mulvo-check as a separate process, the way a shell hook does.
namespace mulvo::test {

struct CheckerLaunch {
    std::vector<std::string> args;        // after argv[0]
    std::optional<std::string> input;     // standard input; none = /dev/null
    std::optional<std::string> rules;     // MULVO_RULES; none = unset
    std::filesystem::path program = MULVO_CHECK_PATH;
    std::optional<std::string> argv0;     // none = the program's path
    std::filesystem::path folder;         // current folder; empty = inherited
};

struct CheckerResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

CheckerResult runChecker(const CheckerLaunch& launch);

// A fresh folder under the temporary directory, removed with its contents on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::filesystem::path& relative, const std::string& contents) const;

private:
    std::filesystem::path path_;
};

// Copies the checker to <root>/bin/mulvo-check, as installed, and returns that path.
std::filesystem::path installChecker(const std::filesystem::path& root);

} // namespace mulvo::test
