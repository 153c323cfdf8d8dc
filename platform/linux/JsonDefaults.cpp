#include "platform/JsonDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LogSink.h"

namespace mulvo {

namespace {
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

bool plainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Temp file in the same folder (0600 from the start), flushed, renamed over the target.
bool writeAtomically(const std::filesystem::path& file, const std::string& data) {
    std::string temp = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == data.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
} // namespace

std::filesystem::path JsonDefaults::folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path base =
        config && *config == '/' ? std::filesystem::path(config) : homeFolder() / ".config";
    return base / "studio.orlimont.mulvo";
}

JsonDefaults::JsonDefaults(std::string_view suite) {
    if (!plainFileName(suite)) throw std::invalid_argument("a defaults suite must be a plain file name");
    file_ = folder() / (std::string(suite) + ".json");
    load();
}

JsonDefaults::JsonDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

void JsonDefaults::load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return; // no file yet: every key absent
    std::stringstream text;
    text << in.rdbuf();
    try {
        Value parsed = Value::parse(text.str());
        if (!parsed.is_object()) throw std::runtime_error("not an object");
        for (auto& [key, value] : parsed.items()) values_.emplace(key, std::move(value));
    } catch (const std::exception&) {
        Log::appError("The settings file " + file_.filename().string() +
                      " is not valid JSON; the defaults apply until the next change replaces it");
    }
}

void JsonDefaults::save() {
    Value all = Value::object();
    for (const auto& [key, value] : values_) all[key] = value;
    const std::string text = all.dump(2, ' ', false, Value::error_handler_t::replace) + "\n";

    // The suite folder is private to the user; its parents are ordinary folders.
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path().parent_path(), error);
    ::mkdir(file_.parent_path().c_str(), 0700);
    if (!writeAtomically(file_, text))
        Log::appError("The settings file " + file_.filename().string() + " couldn't be written");
}

std::optional<Defaults::Value> JsonDefaults::object(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void JsonDefaults::setObject(std::string_view key, Value value) {
    values_.insert_or_assign(std::string(key), std::move(value));
    save();
}

void JsonDefaults::removeObject(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    save();
}

void JsonDefaults::clear() {
    values_.clear();
    save();
}

} // namespace mulvo
