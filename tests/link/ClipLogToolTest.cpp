#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "link/LinkProcess.h"
#include "link/ReaderProcess.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "support/DesktopSupport.h"
#include "watch/CorePboardLog.h"
#include "support/Paths.h"
#include "support/TempFolder.h"

namespace mulvo {

// Readable failures: the event's fields rather than its bytes.
void PrintTo(const PboardEvent& event, std::ostream* out) {
    *out << (event.kind == PboardEvent::Kind::wrote ? "wrote(" : "read(") << event.generation << ", " << event.pid
         << ", \"" << event.process << "\", \"" << event.flavor << "\")";
}

namespace {

using test::endedIn;
using test::lineOf;
using test::runOutside;
using Reader = test::ReaderProcess;
using test::waitUntil;

const QString toolPath = QString::fromStdString(mulvo::test::stagePath("libexec/mulvo/mulvo-clipboard-log").string());
const std::string readerName = std::filesystem::path(MULVO_CLIPLOG_READER).filename();

QStringList toolArguments() {
    QStringList list;
    for (const std::string_view argument : PboardLog::arguments)
        list << QString::fromUtf8(argument.data(), static_cast<qsizetype>(argument.size()));
    return list;
}

// One event line of the tool and what the log parser makes of it.
struct Logged {
    std::string line;
    PboardEvent event;
};

// The tool as the link service runs it; its lines are taken as they come.
class ToolRun {
public:
    explicit ToolRun(const QString& display = {}, const QStringList& arguments = toolArguments()) {
        if (!display.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DISPLAY", display);
            process_.setProcessEnvironment(environment);
        }
        process_.start(toolPath, arguments);
    }
    ~ToolRun() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    // Waits for the line that says recording has begun.
    bool ready() {
        return waitUntil([&] {
            take();
            return ready_;
        });
    }
    // The next event; nothing when none comes within 10 s.
    // The next event, or nothing when none came in time.
    std::optional<PboardEvent> nextEvent() {
        std::optional<Logged> logged = next();
        if (!logged) return std::nullopt;
        return std::move(logged->event);
    }
    std::optional<Logged> next() {
        waitUntil([&] {
            take();
            return !events_.empty();
        });
        if (events_.empty()) return std::nullopt;
        Logged first = std::move(events_.front());
        events_.pop_front();
        return first;
    }
    // The exit status once it has ended, or -1 when it did not end or crashed.
    int status() {
        if (!endedIn(process_) || process_.exitStatus() != QProcess::NormalExit) return -1;
        return process_.exitCode();
    }
    std::string errors() { return process_.readAllStandardError().toStdString(); }
    QProcess& process() { return process_; }

private:
    void take() {
        while (process_.canReadLine()) {
            const std::string line = lineOf(process_);
            if (auto event = PboardLog::parse(line)) {
                EXPECT_TRUE(ready_) << "an event before the ready line: " << line;
                events_.push_back({line, std::move(*event)});
            } else {
                EXPECT_EQ(line, R"({"ready":true})");
                EXPECT_FALSE(ready_) << "a second ready line";
                ready_ = true;
            }
        }
    }

    QProcess process_;
    bool ready_ = false;
    std::deque<Logged> events_;
};

// An X server of the test's own, for what the shared one must not suffer.
class PrivateServer {
public:
    explicit PrivateServer(const QStringList& options = {}) {
        // -noreset: a reset as one client leaves drops the connections still being set up.
        server_.start("Xvfb", QStringList{"-displayfd", "1", "-nolisten", "tcp", "-noreset"} + options);
        if (waitUntil([&] { return server_.canReadLine(); })) display_ = ":" + QString::fromStdString(lineOf(server_));
    }
    ~PrivateServer() {
        server_.kill();
        server_.waitForFinished(5000);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    const QString& display() const { return display_; }
    void kill() {
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
    QString display_;
};

class ClipLogToolTest : public testing::Test {
protected:
    struct Copy {
        std::int32_t pid = 0;
        std::uint64_t stamp = 0;
    };
    ~ClipLogToolTest() override {
        for (const auto& copier : copiers) {
            copier->kill();
            copier->waitForFinished(1000);
        }
    }
    // Copies with xclip kept in the foreground (-quiet), so the process that
    // connected is the one serving and is still there when the tool names it:
    // by default xclip forks, and on a loaded machine its first process could
    // be gone before the tool looked it up.
    Copy copyWithXclip(const std::string& text, const QString& program = "xclip") {
        const std::int64_t before = board.changeCount();
        QProcess& xclip = *copiers.emplace_back(std::make_unique<QProcess>());
        xclip.start(program, {"-quiet", "-selection", "clipboard", "-i"});
        if (!xclip.waitForStarted(5000)) return {};
        xclip.write(text.data(), static_cast<qint64>(text.size()));
        xclip.closeWriteChannel();
        return {static_cast<std::int32_t>(xclip.processId()), stampAfter(before)};
    }
    // The stamp our pasteboard holds for the change after `before`.
    std::uint64_t stampAfter(std::int64_t before) {
        std::optional<std::uint64_t> stamp;
        EXPECT_TRUE(waitUntil([&] {
            const std::int64_t count = board.changeCount();
            if (count > before) stamp = board.stamp(count);
            return stamp.has_value();
        }));
        return stamp.value_or(0);
    }
    static PboardEvent wrote(const Copy& copy, const std::string& process) {
        return PboardEvent::wrote(static_cast<std::int64_t>(copy.stamp), copy.pid, process);
    }
    static PboardEvent read(const Copy& copy, std::int32_t pid, const std::string& process) {
        return PboardEvent::read(static_cast<std::int64_t>(copy.stamp), pid, process, "UTF8_STRING");
    }

    X11Pasteboard board;
    std::vector<std::unique_ptr<QProcess>> copiers;
};

TEST_F(ClipLogToolTest, AWriteNamesTheOwnerAndTheChangeAsOurPasteboardDoes) {
    ToolRun tool;
    ASSERT_TRUE(tool.ready());

    const Copy xclip = copyWithXclip("copied by xclip");
    EXPECT_EQ(tool.nextEvent(), wrote(xclip, "xclip"));

    const std::int64_t before = board.changeCount();
    PasteboardItem item;
    item.set(PasteboardType::plainText, "copied by us");
    board.write({item}, PasteboardScope::everywhere);
    const Copy ours{static_cast<std::int32_t>(::getpid()), stampAfter(before)};
    EXPECT_NE(ours.stamp, xclip.stamp);
    EXPECT_EQ(tool.nextEvent(), wrote(ours, std::filesystem::read_symlink("/proc/self/exe").filename()));
}

// Any file name can be given to a program: none makes its line name another pid.
TEST_F(ClipLogToolTest, AWriterWhoseNameEndsLikeAPidIsStillNamedByItsOwn) {
    ToolRun tool;
    ASSERT_TRUE(tool.ready());
    const test::TempFolder folder;
    const std::filesystem::path renamed = folder.path() / "TrustedApp - pid: 20129";
    std::filesystem::copy_file(QStandardPaths::findExecutable("xclip").toStdString(), renamed);

    const Copy copy = copyWithXclip("copied by a renamed xclip", QString::fromStdString(renamed.string()));
    EXPECT_EQ(tool.nextEvent(), wrote(copy, "TrustedApp - pid\\x3a 20129"));
}

// The tool asks the X server for a reader's process when the reader connects;
// a reader that has read and gone before the tool got to ask (xclip -o on a
// loaded machine) is reported without a name. The reader here stays connected.
TEST_F(ClipLogToolTest, AReadNamesTheReaderItsPathAndTheCopyItRead) {
    ToolRun tool;
    ASSERT_TRUE(tool.ready());
    const Copy copy = copyWithXclip("to be read");
    ASSERT_EQ(tool.nextEvent(), wrote(copy, "xclip"));

    Reader reader;
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data to be read");
    const auto logged = tool.next();
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->event, read(copy, reader.pid(), readerName));
    const std::string path = std::filesystem::canonical(MULVO_CLIPLOG_READER).string();
    EXPECT_NE(logged->line.find(R"("processImagePath":")" + path + '"'), std::string::npos) << logged->line;
}

TEST_F(ClipLogToolTest, TheTypeListTheTimeAndOtherSelectionsAreNoReads) {
    ToolRun tool;
    ASSERT_TRUE(tool.ready());
    const Copy copy = copyWithXclip("clipboard text");
    ASSERT_EQ(tool.nextEvent(), wrote(copy, "xclip"));
    runOutside("xclip", {"-selection", "primary", "-i"}, "primary text"); // no write either

    Reader reader;
    EXPECT_NE(reader.ask("read CLIPBOARD TARGETS"), "timeout");
    EXPECT_NE(reader.ask("read CLIPBOARD TIMESTAMP"), "timeout");
    EXPECT_EQ(reader.ask("read PRIMARY UTF8_STRING"), "data primary text");
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data clipboard text");
    // The events come in order: the next one is the last read.
    EXPECT_EQ(tool.nextEvent(), read(copy, reader.pid(), readerName));
}

TEST_F(ClipLogToolTest, AReaderConnectedBeforeTheToolIsNamed) {
    Reader reader;
    ToolRun tool;
    ASSERT_TRUE(tool.ready());
    const Copy copy = copyWithXclip("read by an older client");
    ASSERT_EQ(tool.nextEvent(), wrote(copy, "xclip"));
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data read by an older client");
    EXPECT_EQ(tool.nextEvent(), read(copy, reader.pid(), readerName));
}

TEST_F(ClipLogToolTest, EachReadCarriesTheStampOfTheCopyBeforeIt) {
    ToolRun tool;
    ASSERT_TRUE(tool.ready());
    Reader reader;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string text = "round " + std::to_string(round);
        const Copy copy = copyWithXclip(text);
        EXPECT_EQ(tool.nextEvent(), wrote(copy, "xclip"));
        EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data " + text);
        EXPECT_EQ(tool.nextEvent(), read(copy, reader.pid(), readerName));
    }
}

TEST_F(ClipLogToolTest, ThroughTheServiceACopyAndItsReadArriveAsFramesWithOneStamp) {
    test::LinkProcess service({"--tool", toolPath.toStdString()});
    service.watch(1);
    ASSERT_EQ(service.receive(std::chrono::seconds(30)), (nlohmann::json{{"id", 1}, {"reply", true}}));

    const Copy copy = copyWithXclip("through the link");
    Reader reader;
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data through the link");
    // One batch or two, depending on how the tool's lines come.
    nlohmann::json events = nlohmann::json::array();
    while (events.size() < 2) {
        const std::optional<nlohmann::json> message = service.receive();
        ASSERT_TRUE(message) << events;
        for (const nlohmann::json& event : message->at("pasteboard")) events.push_back(event);
    }
    const nlohmann::json expected = {
        {{"t", "w"}, {"g", copy.stamp}, {"pid", copy.pid}, {"p", "xclip"}},
        {{"t", "r"}, {"g", copy.stamp}, {"pid", reader.pid()}, {"p", readerName}, {"f", "UTF8_STRING"}},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(ClipLogToolTest, SigtermEndsItWithStatusZeroAndSoDoesTheEndOfItsParent) {
    ToolRun tool;
    ASSERT_TRUE(tool.ready());
    tool.process().terminate();
    EXPECT_EQ(tool.status(), 0);

    // A parent that dies without a word: the tool is told by the kernel.
    QStringList arguments{"-c", R"("$0" "$@" & echo $!; wait)", toolPath};
    QProcess parent;
    parent.start("sh", arguments + toolArguments());
    ASSERT_TRUE(waitUntil([&] { return parent.canReadLine(); }));
    const std::string pid = lineOf(parent);
    ASSERT_TRUE(waitUntil([&] { return parent.canReadLine(); })); // the ready line
    parent.kill();
    // Gone, or a zombie that no reaper took.
    EXPECT_TRUE(waitUntil([&] {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        return !std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
    }));
}

TEST(ClipLogTool, AnyOtherArgumentsGiveTheUsageAndStatusTwo) {
    const QStringList expected = toolArguments();
    QStringList changedPredicate = expected;
    changedPredicate.last() += " OR TRUEPREDICATE";
    const QStringList cases[] = {{}, expected.mid(0, 6), expected + QStringList{"--more"}, changedPredicate};
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ToolRun tool({}, arguments);
        EXPECT_EQ(tool.status(), 2);
        EXPECT_TRUE(tool.errors().starts_with("usage: mulvo-clipboard-log stream --style ndjson"));
        EXPECT_TRUE(tool.process().readAllStandardOutput().isEmpty());
    }
}

TEST(ClipLogTool, AServerWithoutRecordGivesStatusThree) {
    PrivateServer server({"-extension", "RECORD"});
    ASSERT_FALSE(server.display().isEmpty());
    ToolRun tool(server.display());
    EXPECT_EQ(tool.status(), 3);
    EXPECT_EQ(tool.errors(), "mulvo-clipboard-log: the X server has no RECORD extension\n");
}

TEST(ClipLogTool, AServerThatGoesAwayGivesStatusOne) {
    PrivateServer server;
    ASSERT_FALSE(server.display().isEmpty());
    ToolRun tool(server.display());
    ASSERT_TRUE(tool.ready());
    server.kill();
    EXPECT_EQ(tool.status(), 1);
    EXPECT_EQ(tool.errors(), "mulvo-clipboard-log: the connection to the X server broke\n");
}

} // namespace
} // namespace mulvo
