#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "store/ClipLog.h"
#include "store/KeyBook.h"
#include "support/HangGuard.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

// Whatever sits at a store's path, its load returns at once and allocates no
// more than the store's cap: a FIFO once hung the start, and a huge file was
// read whole (twice over for the key book).
TEST(StoreFilesTest, AFifoOrAnOversizedFileAtAStorePathReadsAsEmptyAtOnce) {
    const SealKey key = HistoryKey::random();
    test::TempFolder folder;
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto bigHistory = test::sparseFile(folder.path() / "history", ClipLog::maxFileBytes + 1);
    const auto bigBook = test::sparseFile(folder.path() / "keys", KeyBook::maxFileBytes + 1);

    test::HangGuard guard(20);
    for (const auto& file : {fifo, bigHistory}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(ClipLog::read(file, key));
    }
    for (const auto& file : {fifo, bigBook}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(KeyBook(file, key, StorePolicy::keepExisting).prints().empty());
    }
}

} // namespace
} // namespace mulvo
