#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QObject>

#include "store/Clip.h"
#include "store/Uuid.h"

namespace mulvo {
class Watcher;
} // namespace mulvo

namespace mulvo::kit {

// The searchable text of each clip, worked out once per history revision: a
// text clip may hold a million characters, and lower-casing the whole history
// at every keystroke would take seconds. Entries are keyed by clip id and all
// dropped when the watcher's revision moves, so a result never differs from
// the text computed afresh. Main thread only.
class SearchCache final : public QObject {
public:
    explicit SearchCache(Watcher& watcher, QObject* parent = nullptr);

    // Clip::searchable() of the clip.
    std::string_view lower(const Clip& clip);
    // The same text in canonical decomposition (NFD), so that a precomposed
    // letter and the letter with a combining mark find each other.
    std::string_view decomposed(const Clip& clip);

    void clear() { entries_.clear(); }

    // The NFD form of UTF-8 text; ASCII comes back unchanged.
    static std::string nfd(std::string_view text);

private:
    struct Entry {
        std::shared_ptr<const std::string> lower;
        // The same object as lower when the text already is in NFD.
        std::shared_ptr<const std::string> decomposed;
    };
    const Entry& entry(const Clip& clip);

    // Version 4 ids are random: any eight of their bytes make a fair hash.
    struct IdHash {
        std::size_t operator()(const Uuid& id) const {
            std::size_t hash = 0;
            std::memcpy(&hash, id.bytes.data(), sizeof hash);
            return hash;
        }
    };
    std::unordered_map<Uuid, Entry, IdHash> entries_;
};

} // namespace mulvo::kit
