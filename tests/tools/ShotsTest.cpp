#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/TempFolder.h"
#include "support/Paths.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;

TEST(Shots, WritesBothPalettesOfTheWindowAndOfThePicker) {
    struct Case {
        const char* what;
        const char* limit; // seconds a run may take
        int status;
        bool pictures;
        QSize size; // of the main window; empty for a panel of its own size
    };
    for (const Case c : {Case{"today", "60", 0, true, QSize(1100, 760)}, Case{"picker", "60", 0, true, QSize()}}) {
        SCOPED_TRACE(c.what);
        TempFolder out;
        QProcess shots;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MULVO_PROGRAM", MULVO_PROGRAM);
        environment.insert("MULVO_SHOTS_LIMIT", c.limit);
        shots.setProcessEnvironment(environment);
        shots.start(QString::fromStdString(mulvo::test::sourcePath("tools/shots.sh").string()),
                    {QString::fromStdString(out.path().string()), c.what});
        // A bound against a hang, beyond the two runs' limits.
        ASSERT_TRUE(shots.waitForFinished(130'000)) << "still running";
        EXPECT_EQ(shots.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shots.exitCode(), c.status) << shots.readAllStandardError().toStdString();
        for (const char* palette : {"day", "night"}) {
            const fs::path file = out.path() / (std::string(c.what) + "-" + palette + ".png");
            EXPECT_EQ(fs::exists(file), c.pictures) << file;
            if (!c.pictures) continue;
            const QImage picture(QString::fromStdString(file.string()), "PNG");
            EXPECT_FALSE(picture.isNull()) << file;
            if (!c.size.isEmpty()) {
                EXPECT_EQ(picture.size(), c.size) << file;
            }
        }
    }
}

} // namespace
} // namespace mulvo::test
