#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/SecretScanner.h"
#include "store/ClipLog.h"
#include "store/HistoryKey.h"
#include "store/KeyBook.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::test {

// A random-looking 40-character token, different for each seed, built at run
// time so that no key sits in the sources.
inline std::string fakeToken(char seed = 'a') {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint32_t state = 2166136261u ^ static_cast<unsigned char>(seed);
    std::string token;
    for (int i = 0; i < 40; ++i) {
        state = state * 1664525u + 1013904223u;
        token += alphabet[(state >> 16) % alphabet.size()];
    }
    return token;
}

inline std::vector<std::pair<std::string, std::string>> text(const std::string& value) {
    return {{std::string(PasteboardType::plainText), value}};
}

// A started watcher over fakes, with the built-in detectors and a key book.
class WatcherTest : public testing::Test {
protected:
    WatcherTest() { watcher.start(); }

    // Another program copies, and the next poll runs.
    void copy(std::vector<std::pair<std::string, std::string>> entries) {
        board.copy(std::move(entries));
        tick();
    }
    void copyText(const std::string& value) { copy(text(value)); }
    void tick(double seconds = 0.1) { clock.advance(Seconds(seconds)); }

    const Clip& top() const { return log.clips().front(); }
    std::size_t recorded() const { return log.clips().size(); }

    TempFolder folder;
    SealKey key = HistoryKey::random();
    MemoryDefaults defaults;
    Preferences preferences{defaults};
    ManualClock clock;
    FakePasteboard board;
    FakeWorkspace workspace;
    SecretScanner scanner{{}};
    ClipLog log{folder.path() / "history.sealed", key};
    KeyBook keys{folder.path() / KeyBook::fileName, key, StorePolicy::replaceExisting};
    Watcher watcher{{board, workspace, clock, clock}, log, preferences, &scanner, &keys};
};

} // namespace mulvo::test
