/*
 * Keeps one suite of settings as a JSON object in a file. A constructor fixes the path and calls
 * load, which fills values_ member by member; each change updates values_ and then save rewrites
 * the whole file. Reads look only at values_, so the file is read once per instance. A member that
 * can't be used is logged by key and file name and dropped; a file that can't be used leaves
 * values_ empty.
 */
#include "platform/linux/JsonDefaults.h"

#include <stdexcept>
#include <sys/stat.h>

#include "platform/ApplicationID.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/BoundedFile.h"
#include "platform/linux/JsonMembers.h"
#include "platform/LogSink.h"
#include "platform/linux/XdgFolders.h"

namespace mulvo {

namespace {
// One line naming the key and the file, never the value.
void leftOut(const std::string& key, const std::string& file, std::string_view why) {
    std::string line = "The setting ";
    line += key;
    line += " in ";
    line += file;
    line += ' ';
    line += why;
    line += "; it was left out";
    Log::appError(line);
}

// Rejects names that would leave the suite folder or cut the path short: "prefs" passes, while "",
// "..", "a/b" and a name holding a NUL fail.
bool plainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}
} // namespace

std::filesystem::path JsonDefaults::folder() { return XdgFolders::config() / applicationID; }

JsonDefaults::JsonDefaults(std::string_view suite) {
    if (!plainFileName(suite)) throw std::invalid_argument("a defaults suite must be a plain file name");
    file_ = folder() / (std::string(suite) + ".json");
    load();
}

JsonDefaults::JsonDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

void JsonDefaults::load() {
    const BoundedFile::Contents contents = BoundedFile::read(file_, maxFileBytes);
    const std::string name = file_.filename().string();
    // A missing file is normal and is not logged.
    if (contents.failure == BoundedFile::Failure::missing) return; // no file yet: every key absent
    // split only marks out the members; each value is parsed on its own below, so one bad value
    // costs just its key.
    const std::optional<std::vector<JsonMembers::Member>> members =
        contents ? JsonMembers::split(contents.bytes) : std::nullopt;
    if (!members) {
        Log::appError("The settings file " + name + (contents ? " is not valid JSON" : " " + contents.problem()) +
                      "; the defaults apply until the next change replaces it");
        return;
    }
    // Each value on its own: one that is too deep or unreadable is left out,
    // the others are kept.
    for (const JsonMembers::Member& member : *members) {
        std::string key;
        try {
            // The key token still has its quotes and escapes; parsing it as JSON yields the
            // decoded key, and anything that is not a string throws.
            key = Value::parse(member.key).get<std::string>();
        } catch (const std::exception&) {
            Log::appError("The settings file " + name + " holds an unreadable key; it was left out");
            continue;
        }
        // Checked before parsing, so a value nested deeper than maxDepth never reaches
        // Value::parse.
        if (member.depth > maxDepth) {
            leftOut(key, name, "is nested too deeply");
            continue;
        }
        try {
            // A key that appears twice keeps its later value.
            values_.insert_or_assign(std::move(key), Value::parse(member.value));
        } catch (const std::exception&) {
            leftOut(key, name, "couldn't be read");
        }
    }
}

void JsonDefaults::save() {
    Value all = Value::object();
    // values_ is sorted, so every save writes the keys in the same order.
    for (const auto& [key, value] : values_) all[key] = value;
    // Indented by two spaces, non-ASCII written as is, and invalid UTF-8 replaced instead of
    // making dump throw.
    const std::string text = all.dump(2, ' ', false, Value::error_handler_t::replace) + "\n";

    // The suite folder is private to the user; its parents are ordinary folders.
    std::error_code error;
    // Errors are ignored here and by mkdir, whose folder may already exist; a failed write below
    // is the one logged.
    std::filesystem::create_directories(file_.parent_path().parent_path(), error);
    ::mkdir(file_.parent_path().c_str(), 0700);
    if (!AtomicFile::write(file_, text, 0600))
        Log::appError("The settings file " + file_.filename().string() + " couldn't be written");
}

std::optional<Defaults::Value> JsonDefaults::object(std::string_view key) const {
    // std::less<> lets a string_view key be looked up without building a std::string.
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
    // Removing an absent key leaves the file untouched.
    if (it == values_.end()) return;
    values_.erase(it);
    save();
}

void JsonDefaults::clear() {
    values_.clear();
    // Always writes, even when already empty, leaving an empty object on disk.
    save();
}

} // namespace mulvo
