#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "store/Clip.h"
#include "store/Uuid.h"

namespace mulvo {

// What the watcher knows of each change count of the clipboard: the clip it
// holds, whether it held a secret, whether the program wrote it itself, and
// which app wrote it as the link service reported. A writer or reader report
// about a count is answered from here.
//
// Only the newest counts are kept: recording a copy that brings the ledger to
// `trimAt` clips cuts every part of it back to the newest `keptCounts` counts
// that hold a clip. Between cuts it only grows.
class ChangeLedger {
public:
    static constexpr std::size_t trimAt = 401;
    static constexpr std::size_t keptCounts = 200;

    // A copy another program made was recorded as `clipID`; may cut the ledger back.
    void recorded(std::int64_t count, const Uuid& clipID);
    // The program wrote `count` itself: never a copy to take in. `clipID` is
    // the clip it put back or rewrote, absent for a wipe or a copy without keys.
    void wroteOwn(std::int64_t count, std::optional<Uuid> clipID = std::nullopt);
    // `count` held a secret, noted at `at`.
    void markSecret(std::int64_t count, Date at);
    // The writer of `count` as the link service reported it, in place of an earlier report.
    void setWriter(std::int64_t count, AppRef app);

    std::optional<Uuid> clipAt(std::int64_t count) const;
    bool isOwn(std::int64_t count) const { return ownCounts_.contains(count); }
    bool heldSecret(std::int64_t count) const { return secretCounts_.contains(count); }
    std::optional<AppRef> writer(std::int64_t count) const;

    // The clip of a copy another program wrote at `count`: a late writer report
    // names its source.
    std::optional<Uuid> othersCopyAt(std::int64_t count) const;
    // The clip whose secret was on the clipboard at `count`: a read of that
    // count is a reading of the secret.
    std::optional<Uuid> secretAt(std::int64_t count) const;

private:
    void trim();

    std::set<std::int64_t> ownCounts_;
    std::map<std::int64_t, Uuid> clips_;
    std::map<std::int64_t, Date> secretCounts_;
    std::map<std::int64_t, AppRef> writers_;
};

} // namespace mulvo
