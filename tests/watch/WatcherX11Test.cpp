/*
 * Runs the real watcher against the X11 pasteboard and workspace of the test's X server, with
 * files kept under a temporary HOME and temporary XDG folders. Copies are made and read back with
 * an outside tool. The test follows one secret through several steps: concealment markers and the
 * password hint, a wipe after the one-second delay, then a sealed save that holds only the masked
 * form. A plain copy made afterwards must be recorded and left offered past that delay.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/SecretScanner.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "store/ClipLog.h"
#include "store/KeyBook.h"
#include "support/DesktopSupport.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "support/X11Watcher.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

using namespace std::chrono_literals;
using test::copyOutside;
using test::fileBytes;
using test::pasteOutside;
using test::waitUntil;

// Targets come one per line. Putting a newline in front and searching for the type between
// newlines matches whole lines only, the first line included. For example,
// "TARGETS\nUTF8_STRING\n" offers "UTF8_STRING" but not "STRING".
bool offers(const std::string& targets, std::string_view type) {
    return ("\n" + targets).find("\n" + std::string(type) + "\n") != std::string::npos;
}

TEST(WatcherOnX11, HushesWipesAndSealsASecretAndLeavesAPlainCopyAlone) {
    test::TempFolder home;
    // Only HOME and the XDG data and config folders are redirected, so whatever resolves its files
    // from them writes inside the temporary folder.
    test::ScopedEnv homeEnv("HOME", home.path().string());
    test::ScopedEnv dataEnv("XDG_DATA_HOME", (home.path() / "data").string());
    test::ScopedEnv configEnv("XDG_CONFIG_HOME", (home.path() / "config").string());
    // The same key seals both the history and the key book, and it is needed again to read the
    // history back below.
    SealKey key{};
    key.fill(0x5A);

    X11Pasteboard board;
    X11Workspace workspace;
    SystemClock clock;
    QtScheduler scheduler;
    test::MemoryDefaults defaults;
    Preferences preferences(defaults);
    preferences.setClearAfter(1);
    ClipLog log(home.path() / "history.sealed", key);
    KeyBook keys(home.path() / KeyBook::fileName, key, StorePolicy::replaceExisting);
    const SecretScanner scanner({});
    Watcher watcher({board, workspace, clock, scheduler}, log, preferences, &scanner, &keys);
    // No poll runs: the copy below is seen through XFixes alone.
    ASSERT_TRUE(board.tellsOfChanges());
    watcher.start();

    const std::string secret = test::githubStyleToken();
    copyOutside("export GITHUB_TOKEN=" + secret + "\n");
    // Both the concealed marker and the password hint among the targets show that the watcher now
    // holds the selection with the secret.
    ASSERT_TRUE(waitUntil(
        [] {
            const std::string targets = pasteOutside("TARGETS");
            return offers(targets, Marker::concealed) && offers(targets, PasteboardType::kdePasswordHint);
        },
        30s));
    EXPECT_EQ(pasteOutside("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "export GITHUB_TOKEN=" + secret + "\n");

    // Wiped: the selection is held empty, offering only the protocol's own targets.
    ASSERT_TRUE(waitUntil(
        [] {
            const std::string targets = pasteOutside("TARGETS");
            return !offers(targets, "UTF8_STRING") && !offers(targets, "text/plain") &&
                   !offers(targets, Marker::concealed);
        },
        30s));
    // Once the selection is wiped, asking for the text target gives an empty answer.
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "");
    ASSERT_FALSE(watcher.hidden());

    // The save after the wipe.
    std::optional<std::vector<Clip>> stored;
    // Reads the sealed file with the key until the first stored clip is marked cleared. Neither
    // the secret nor its mask appears in the raw bytes, yet the decoded clip carries the mask, so
    // the mask is kept only in sealed form.
    ASSERT_TRUE(waitUntil(
        [&] {
            stored = ClipLog::read(log.url(), key);
            return stored && !stored->empty() && stored->front().cleared;
        },
        30s));
    const std::string sealed = fileBytes(log.url());
    EXPECT_EQ(sealed.find(secret), std::string::npos);
    EXPECT_EQ(sealed.find(SecretScanner::mask(secret)), std::string::npos);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().masked, SecretScanner::mask(secret));
    // Waits for the key book's pending saves before looking at its file.
    keys.waitForSaves();
    ASSERT_TRUE(std::filesystem::exists(keys.file()));
    EXPECT_EQ(fileBytes(keys.file()).find(secret), std::string::npos);

    copyOutside("a plain line");
    ASSERT_TRUE(waitUntil([&] { return log.clips().size() == 2; }, 30s));
    EXPECT_EQ(log.clips().front().text, "a plain line");
    EXPECT_FALSE(log.clips().front().isSecret());
    // A wipe would have been set when the copy was read.
    ASSERT_TRUE(test::waitPast(std::chrono::seconds(preferences.clearAfter())));
    // The plain text is still offered and carries no concealed marker.
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "a plain line");
    EXPECT_FALSE(offers(pasteOutside("TARGETS"), Marker::concealed));
}

} // namespace
} // namespace mulvo
