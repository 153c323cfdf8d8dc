/*
 * Checks the installed layout and its licence notices. The icon sizes, the SVG, and the desktop
 * entries that name the icon are checked in the build's stage and again after cmake --install into
 * a temporary prefix; desktop-file-validate judges the entries, including the start-at-login entry
 * the program writes. The notice checks read compiled-in.txt and the staged programs' link lines
 * in build.ninja. Each outside static archive linked in must be listed, a static runtime needs at
 * least two runtime entries, and each listed notice must be present and substantial in both trees.
 * ICU's notice must equal the licence file of the ICU it was built against.
 */
#include <fstream>
#include <set>
#include <sstream>

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>
#include <unicode/uvernum.h>

#include "platform/ApplicationID.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopEntries.h"
#include "support/Paths.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

// The application id names the icon files, the desktop entries and each entry's Icon key.
const std::string icon(applicationID);
constexpr int iconSides[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Normalized, so the prefix test on archive paths compares against a path without "..".
std::filesystem::path buildFolder() { return (test::stagePath() / "..").lexically_normal(); }

std::string read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Ran {
    int status = -1;
    std::string output;
};

Ran run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merged channels, so the error and warning checks on the output see both streams.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A run that takes over two minutes, or crashes, yields status -1 and no output, which fails
    // every check on it.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), process.readAll().toStdString()};
}

// The icon theme's files of the program, each under the application id.
void expectIcons(const std::filesystem::path& share) {
    const std::filesystem::path theme = share / "icons" / "hicolor";
    for (const int side : iconSides) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const QImage image(QString::fromStdString((theme / size / "apps" / (icon + ".png")).string()));
        EXPECT_EQ(image.size(), QSize(side, side)) << size;
        // Its corners clear, its middle the mark's.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size;
        // For side 16 the opaque pixel sought is (8, 4).
        EXPECT_EQ(image.pixelColor(side / 2, side / 4).alpha(), 255) << size;
    }
    const std::string svg = read(theme / "scalable" / "apps" / (icon + ".svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos);
}

// desktop-file-validate accepts the entry (hints aside), and its icon is the
// program's.
void expectValidEntry(const std::filesystem::path& file) {
    SCOPED_TRACE(file.string());
    const Ran check = run("desktop-file-validate", {QString::fromStdString(file.string())});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("error:"), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find("warning:"), std::string::npos) << check.output;
    // Only the main group's keys are read; the Icon key must equal the application id.
    const DesktopEntries::Keys keys = DesktopEntries::mainGroup(read(file));
    ASSERT_TRUE(keys.contains("Icon"));
    EXPECT_EQ(keys.at("Icon"), icon);
}

TEST(InstallLayoutTest, TheStageAndAnInstallHoldTheIconThatBothEntriesName) {
    expectIcons(test::stagePath("share"));
    expectValidEntry(test::stagePath("share/applications/" + icon + ".desktop"));

    test::TempFolder prefix;
    const Ran install = run("cmake", {"--install", QString::fromStdString(buildFolder().string()), "--prefix",
                                      QString::fromStdString(prefix.path().string())});
    ASSERT_EQ(install.status, 0) << install.output;
    expectIcons(prefix.path() / "share");
    expectValidEntry(prefix.path() / "share" / "applications" / (icon + ".desktop"));

    // The start-at-login entry as the program writes it for the installed program.
    const std::optional<std::string> login = AutostartLoginItem::entryText(prefix.path() / "bin" / "mulvo");
    ASSERT_TRUE(login);
    const std::filesystem::path autostart = prefix.path() / "autostart" / (icon + ".desktop");
    std::filesystem::create_directories(autostart.parent_path());
    std::ofstream(autostart) << *login;
    expectValidEntry(autostart);
}

// What the build compiles into the programs, as CMake lists it: notice file,
// name, how it is built in.
struct CompiledIn {
    std::string notice, name, how;
};

std::vector<CompiledIn> compiledIn() {
    std::vector<CompiledIn> found;
    std::istringstream lines(read(buildFolder() / "compiled-in.txt"));
    for (std::string line; std::getline(lines, line);) {
        // Lines are notice, name and how, split by tabs: for "icu.txt\tICU\truntime", first is 7
        // and second is 11, giving the name as substr(8, 3). With no tab at all, first is npos and
        // first + 1 wraps to 0, so second is npos too and the line is skipped.
        const auto first = line.find('\t'), second = line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        found.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    return found;
}

// The static archives from outside the build, and the -static flags, of the
// link lines of the staged programs.
struct StaticParts {
    std::set<std::string> archives;
    bool staticRuntime = false;
};

StaticParts staticParts() {
    StaticParts parts;
    std::istringstream lines(read(buildFolder() / "build.ninja"));
    bool staged = false;
    for (std::string line; std::getline(lines, line);) {
        // Each "build " statement sets the flag, and the lines after it keep it, so the indented
        // lines under a staged link statement are scanned with it.
        if (line.starts_with("build ")) staged = line.starts_with("build stage/") && line.find("LINKER") != line.npos;
        if (!staged) continue;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            // Only absolute archive paths outside the build folder count; archives the build makes
            // itself are not listed.
            if (word.starts_with("/") && word.ends_with(".a") && !word.starts_with(buildFolder().string()))
                parts.archives.insert(word);
            if (word == "-static" || word == "-static-pie") parts.staticRuntime = true;
        }
    }
    return parts;
}

TEST(InstallLayoutTest, EachLibraryCompiledInHasItsNoticeInTheLicences) {
    const std::vector<CompiledIn> listed = compiledIn();
    ASSERT_FALSE(listed.empty());
    const StaticParts parts = staticParts();
#ifndef __SANITIZE_ADDRESS__
    // A sanitized build links the checker as the others, from shared libraries.
    ASSERT_FALSE(parts.archives.empty()) << "mulvo-check links PCRE2 and ICU whole";
#endif
    // Each such archive must appear in the list as "archive " followed by its exact path.
    for (const std::string& archive : parts.archives)
        EXPECT_TRUE(std::ranges::any_of(listed, [&](const CompiledIn& c) { return c.how == "archive " + archive; }))
            << archive << " is linked into a program but not listed";
    if (parts.staticRuntime) {
        EXPECT_GE(std::ranges::count_if(listed, [](const CompiledIn& c) { return c.how == "runtime"; }), 2)
            << "a static program holds the C library and GCC's runtime";
    }

    test::TempFolder prefix;
    const Ran install = run("cmake", {"--install", QString::fromStdString(buildFolder().string()), "--prefix",
                                      QString::fromStdString(prefix.path().string())});
    ASSERT_EQ(install.status, 0) << install.output;
    for (const CompiledIn& c : listed) {
        SCOPED_TRACE(c.name);
        if (c.how.starts_with("headers ")) {
            // substr(8) drops the eight characters of "headers ", leaving the path, which must
            // exist on this machine.
            EXPECT_TRUE(std::filesystem::exists(c.how.substr(8)));
        }
        for (const std::filesystem::path& share : {test::stagePath("share"), prefix.path() / "share"}) {
            // A missing notice reads as empty, so the size check also catches an absent file.
            const std::string text = read(share / "mulvo" / "Licences" / c.notice);
            EXPECT_GT(text.size(), 500u) << share / "mulvo" / "Licences" / c.notice;
        }
    }
}

// ICU's notice is its own licence file, which also carries the licences of the
// data built into it (word-break dictionaries, the time zone database):
// Debian's copyright file names only the Unicode licence.
TEST(InstallLayoutTest, TheIcuNoticeIsTheLicenceOfTheIcuBuiltIn) {
    // U_ICU_VERSION comes from the ICU headers this test is built with, so the path names the
    // licence of that same ICU.
    const std::filesystem::path upstream = std::filesystem::path("/usr/share/icu") / U_ICU_VERSION / "LICENSE";
    const std::string licence = read(upstream);
    ASSERT_FALSE(licence.empty()) << upstream << " (from libicu-dev)";
    EXPECT_EQ(read(test::stagePath("share/mulvo/Licences/icu.txt")), licence);
}

} // namespace
} // namespace mulvo
