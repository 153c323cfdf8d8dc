#include <gtest/gtest.h>

#include <fstream>

#include <QImage>
#include <QPainter>

#include "support/TempFolder.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/SourceIcon.h"

namespace mulvo::test {
namespace {

void writeEntry(const std::filesystem::path& folder, const std::string& id, const std::string& icon) {
    std::ofstream(folder / (id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=" << id << "\nIcon=" << icon << "\n";
}

bool writePng(const std::filesystem::path& file, QColor colour) {
    std::filesystem::create_directories(file.parent_path());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(QString::fromStdString(file.string()), "PNG");
}

QColor drawnAt(const QIcon& icon, int x, int y) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        kit::SourceIcon::paint(painter, QRectF(0, 0, 34, 34), ClipKind::text, false, icon, Theme::day);
    }
    return image.pixelColor(x, y);
}

// Real desktop entries and icon files in a data folder of the test's own; the
// icon theme's folders are read once per process, so one test sets them up.
class AppIconsTest : public testing::Test {
protected:
    // Written before the lookup is made, which reads the theme's folders.
    static bool writeFiles(const std::filesystem::path& data) {
        const auto pictures = data / "pictures", applications = data / "applications";
        const bool pngs = writePng(pictures / "file.png", Qt::red) &&
                          writePng(data / "icons" / "hicolor" / "48x48" / "apps" / "mulvo-test-themed.png", Qt::blue);
        std::ofstream(data / "icons" / "hicolor" / "index.theme")
            << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Threshold\n";
        std::ofstream(pictures / "broken.png") << "not a picture";
        std::filesystem::create_directories(applications);
        writeEntry(applications, "org.example.File", (pictures / "file.png").string());
        writeEntry(applications, "org.example.Themed", "mulvo-test-themed");
        writeEntry(applications, "org.example.Broken", (pictures / "broken.png").string());
        writeEntry(applications, "org.example.Nothing", "mulvo-test-no-such-icon");
        return pngs;
    }

    TempFolder data;
    bool written = writeFiles(data.path());
    std::filesystem::path applications = data.path() / "applications";
    ScopedEnv home{"XDG_DATA_HOME", data.path().string()};
    ScopedEnv dirs{"XDG_DATA_DIRS", (data.path() / "none").string()};
    kit::AppIcons::Lookup entries = kit::AppIcons::desktopEntries();
    std::map<std::string, int> lookups;
    kit::AppIcons icons{[this](std::string_view id) {
        ++lookups[std::string(id)];
        return entries(id);
    }};
};

TEST_F(AppIconsTest, FindsFilesAndThemeIconsOncePerAppAndMissesAgain) {
    ASSERT_TRUE(written);
    const QIcon file = icons.icon("org.example.File");
    const QIcon themed = icons.icon("org.example.Themed");
    ASSERT_FALSE(file.isNull());
    ASSERT_FALSE(themed.isNull());
    EXPECT_EQ(drawnAt(file, 17, 17), QColor(Qt::red));
    EXPECT_EQ(drawnAt(themed, 17, 17), QColor(Qt::blue));

    // Two rows of one app: one lookup.
    EXPECT_EQ(icons.icon("org.example.File").cacheKey(), file.cacheKey());
    EXPECT_EQ(lookups["org.example.File"], 1);

    // A broken file, an icon name no theme has, an id without an entry: no
    // icon, and asked again next time.
    for (const char* id : {"org.example.Broken", "org.example.Nothing", "org.example.Later"}) {
        EXPECT_TRUE(icons.icon(std::string(id)).isNull()) << id;
        EXPECT_TRUE(icons.icon(std::string(id)).isNull()) << id;
        EXPECT_EQ(lookups[id], 2) << id;
    }
    EXPECT_TRUE(icons.icon(std::nullopt).isNull());
    EXPECT_TRUE(icons.icon("").isNull());

    // Installed after the failed lookup: found at the next.
    writeEntry(applications, "org.example.Later", (data.path() / "pictures" / "file.png").string());
    EXPECT_FALSE(icons.icon("org.example.Later").isNull());
    EXPECT_EQ(lookups["org.example.Later"], 3);
}

} // namespace
} // namespace mulvo::test
