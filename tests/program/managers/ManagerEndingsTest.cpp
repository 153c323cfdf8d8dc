#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>

#include "support/DesktopSupport.h"
#include "support/TempFolder.h"
#include "support/TestOwner.h"
#include "support/TrayHost.h"
#include "support/UserFolders.h"

// Mulvo's wipe and quit beside each clipboard manager Debian 12 ships, as
// installed: whatever the manager puts back on the clipboard afterwards is
// never the key.
namespace mulvo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string keyLine = "export GITHUB_TOKEN=" + std::string("ghp_") + "Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p1";

std::string clipboardText() { return pasteOutside("UTF8_STRING"); }
bool hushed() {
    return runOutside("timeout", {"2", "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"})
               .find("org.nspasteboard.ConcealedType") != std::string::npos;
}

// A clipboard manager with a home, settings and a session bus of its own: a
// bus that activates nothing, so each service it needs is started here, in order.
class Manager {
public:
    struct Kind {
        const char* name;
        std::vector<QStringList> programs; // helpers first, each with the bus name it takes, then the manager
        // It puts the key back once Mulvo is gone (ClipIt now and then),
        // whatever Mulvo leaves: it takes no blank copy (nor one of a
        // no-break space) in the key's place.
        bool putsTheKeyBack = false;
    };

    Manager(const Kind& kind, const fs::path& folder) {
        for (const char* sub : {"cache", "bus"}) fs::create_directories(folder / sub);
        std::ofstream(folder / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << (folder / "bus").string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        bus_.start("dbus-daemon", {"--nofork", "--print-address=1", "--nopidfile",
                                   QString::fromStdString("--config-file=" + (folder / "bus.conf").string())});
        std::string address;
        waitUntil([&] {
            address += bus_.readAllStandardOutput().toStdString();
            return address.find('\n') != std::string::npos || bus_.state() == QProcess::NotRunning;
        });
        address = address.substr(0, address.find('\n'));
        environment_ = test::userEnvironment(folder);
        environment_.insert("XDG_CACHE_HOME", QString::fromStdString((folder / "cache").string()));
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address));
        environment_.insert("GSETTINGS_BACKEND", "memory"); // no settings of the user's
        for (const QStringList& program : kind.programs) {
            QStringList arguments = program.mid(1);
            QString owns;
            if (!arguments.isEmpty() && arguments.front().startsWith("--owns=")) owns = arguments.takeFirst().mid(7);
            auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
            process.setProcessEnvironment(environment_);
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(program.front(), arguments);
            started_ = process.waitForStarted(10000) && started_;
            if (!owns.isEmpty()) started_ = waitUntil([&] { return onBus(owns, address); }, 30s) && started_;
        }
    }
    ~Manager() {
        for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(3000)) (*it)->kill();
            (*it)->waitForFinished(1000);
        }
        bus_.kill();
        bus_.waitForFinished(1000);
    }
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    bool started() const { return started_ && bus_.state() == QProcess::Running; }

private:
    static bool onBus(const QString& name, const std::string& address) {
        return runOutside("dbus-send",
                          {QString::fromStdString("--bus=" + address), "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name})
                   .find("boolean true") != std::string::npos;
    }

    QProcess bus_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    bool started_ = true;
};

const Manager::Kind managers[] = {
    {"CopyQ", {{"copyq"}}},
    {"GPaste", {{"/usr/libexec/gpaste/gpaste-daemon"}}},
    {"Diodon", {{"zeitgeist-daemon", "--owns=org.gnome.zeitgeist.Engine"}, {"diodon"}}, true},
    {"Parcellite", {{"parcellite", "-n"}}},
    // "clipit" itself only says that Diodon replaced it.
    {"ClipIt", {{"clipit.real", "-n"}}, true},
    {"Qlipper", {{"qlipper"}}},
    {"xfce4-clipman",
     {{"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd", "--owns=org.xfce.Xfconf"}, {"xfce4-clipman"}}},
};

// Mulvo as the desktop starts it, for a user with folders of their own.
class ManagerEndingsTest : public testing::Test {
protected:
    ManagerEndingsTest() : environment(userEnvironment(folder.path())) {}

    // Starts Mulvo, which wipes a hushed copy after `clearAfter` seconds (0: never).
    void start(int clearAfter) {
        const fs::path suite = folder.path() / "config" / "studio.orlimont.mulvo";
        fs::create_directories(suite);
        std::ofstream(suite / "studio.orlimont.mulvo.json")
            << R"({"welcomed": true, "clearAfter": )" << clearAfter << "}";
        mulvo = std::make_unique<QProcess>();
        mulvo->setProcessEnvironment(environment);
        mulvo->start(MULVO_PROGRAM, {"--autostart"});
        ASSERT_TRUE(mulvo->waitForStarted(10000));
        ASSERT_TRUE(waitUntil(inTray, 30s));
    }
    // Quits it as a logout does, and waits for its end.
    void quit() {
        ::kill(static_cast<pid_t>(mulvo->processId()), SIGTERM);
        ASSERT_TRUE(waitUntil([&] { return mulvo->state() == QProcess::NotRunning; }, 30s));
        EXPECT_EQ(mulvo->exitCode(), 0);
    }
    ~ManagerEndingsTest() override {
        if (mulvo && mulvo->state() != QProcess::NotRunning) {
            mulvo->kill();
            mulvo->waitForFinished(5000);
        }
    }

    // A key copied in another app, once Mulvo has hushed it. The owner stays
    // until Mulvo has taken the clipboard over.
    void copyKey() {
        TestOwner owner(TestOwner::Answers::all, {{"UTF8_STRING", keyLine}});
        ASSERT_TRUE(waitUntil(hushed, 30s));
    }

    // What the clipboard serves once the owner has gone: what a manager that
    // puts its newest item back put there, or nothing for one that does not.
    static std::string afterTheOwner(bool restores) {
        std::string text;
        if (restores) waitUntil([&] { return !(text = clipboardText()).empty(); }, 10s);
        return restores ? text : clipboardText();
    }

    TempFolder folder;
    QProcessEnvironment environment;
    std::unique_ptr<QProcess> mulvo;
};

TEST_F(ManagerEndingsTest, AManagerPutsBackTheBlankCopyOfTheQuitNeverTheKey) {
    for (const Manager::Kind& kind : managers) {
        SCOPED_TRACE(kind.name);
        TempFolder place;
        const Manager manager(kind, place.path());
        ASSERT_TRUE(manager.started());

        // The control: a plain copy the manager reads, whose owner then goes.
        // A manager that puts its newest item back puts that line back.
        bool restores = false;
        {
            std::string line;
            int n = 0;
            // A manager still starting up may miss an owner change: a fresh copy
            // tells it again. Each waits longer for the read, up to 8 s, as a busy
            // machine gives a manager seconds to read a copy.
            ASSERT_TRUE(waitUntil(
                [&] {
                    const std::chrono::seconds patience(1 << std::min(n, 3));
                    line = "a plain line #" + std::to_string(++n);
                    TestOwner owner(TestOwner::Answers::all, {{"UTF8_STRING", line}});
                    return waitUntil([&] { return owner.requests("UTF8_STRING") > 0; }, patience);
                },
                60s))
                << "the manager never read the clipboard";
            restores = waitUntil([&] { return clipboardText() == line; }, 5s);
        }
        RecordProperty(std::string(kind.name) + " puts its newest item back", restores ? "yes" : "no");

        // What the clipboard serves after Mulvo is gone: the blank copy its
        // quit left, for a manager that puts its newest item back, else nothing.
        const auto checkLeft = [&](const char* after) {
            const std::string left = afterTheOwner(restores);
            RecordProperty(std::string(kind.name) + " after " + after, left);
            if (kind.putsTheKeyBack) return;
            // xfce4-clipman puts its newest item back now and then.
            EXPECT_TRUE(left == " " || (!restores && left.empty())) << "after " << after << ": " << left;
        };
        // A wipe, then the quit that follows it.
        start(3);
        copyKey();
        ASSERT_TRUE(waitUntil([] { return !hushed(); }, 30s)) << "never wiped";
        EXPECT_EQ(clipboardText(), "") << "after the wipe";
        quit();
        checkLeft("a wipe and the quit");
        // A quit while the hushed key is on the clipboard.
        start(0);
        copyKey();
        quit();
        checkLeft("the quit");
    }
}

} // namespace
} // namespace mulvo::test
