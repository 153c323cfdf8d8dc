#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "checker/CheckerProcess.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using mulvo::test::CheckerLaunch;
using mulvo::test::CheckerResult;
using mulvo::test::installChecker;
using mulvo::test::runChecker;
using mulvo::test::TempFolder;
using mulvo::test::writeFile;

namespace {

const std::string noRulesMessage = "mulvo-check: can't read rules.json (set MULVO_RULES)\n";

// One rule the built-in detectors know nothing of; the space form lets a secret
// straddle two arguments.
const std::string zorkRules = R"([{"id":"test.zork","kind":"Zork token","regex":"zork[_ ][a-z0-9]{12}",
  "keywords":["zork"],"group":0,"source":"test"}])";
const std::string secretLine = "echo zork_a1b2c3d4e5f6 > /dev/null";
const std::string secretValue = "zork_a1b2c3d4e5f6";
const std::string plainLine = "ls -la /tmp";

struct Answer {
    int status;
    std::string err;
    bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << "status " << a.status << ", stderr \"" << a.err << '"'; }

// Every run is also held to the contract that nothing reaches standard output
// and the secret is never written out.
Answer answer(const CheckerLaunch& launch) {
    CheckerResult result = runChecker(launch);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find(secretValue), std::string::npos);
    return {result.status, result.err};
}

class Checker : public testing::Test {
protected:
    TempFolder temp;
    std::string rulesFile = writeFile(temp.path() / "rules.json", zorkRules).string();

    CheckerLaunch withArgs(std::vector<std::string> args) const {
        CheckerLaunch launch;
        launch.args = std::move(args);
        launch.rules = rulesFile;
        return launch;
    }
    CheckerLaunch withInput(std::string input) const {
        CheckerLaunch launch;
        launch.input = std::move(input);
        launch.rules = rulesFile;
        return launch;
    }
};

TEST_F(Checker, AnswersFromArguments) {
    EXPECT_EQ(answer(withArgs({secretLine})), (Answer{0, ""}));
    EXPECT_EQ(answer(withArgs({plainLine})), (Answer{1, ""}));
    EXPECT_EQ(answer(withArgs({""})), (Answer{1, ""}));
    // Arguments are the whole text: a secret waiting on standard input is not read.
    CheckerLaunch launch = withArgs({plainLine});
    launch.input = secretLine;
    EXPECT_EQ(answer(launch), (Answer{1, ""}));
}

TEST_F(Checker, ArgumentsSplitOrJoinedGiveTheSameAnswer) {
    struct Case {
        std::vector<std::string> split;
        int status;
    };
    const Case cases[] = {
        {{"echo", "zork_a1b2c3d4e5f6", ">", "/dev/null"}, 0},
        {{"zork", "a1b2c3d4e5f6"}, 0},     // joined by one space the pieces form a secret
        {{"zork", "", "a1b2c3d4e5f6"}, 1}, // an empty argument still adds its space
        {{"ls", "-la", "/tmp"}, 1},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& piece : c.split) joined += (&piece == &c.split.front() ? "" : " ") + piece;
        SCOPED_TRACE(joined);
        EXPECT_EQ(answer(withArgs(c.split)), (Answer{c.status, ""}));
        EXPECT_EQ(answer(withArgs({joined})), (Answer{c.status, ""}));
        EXPECT_EQ(answer(withInput(joined)), (Answer{c.status, ""}));
    }
}

// Options come before the line: --help answers with the usage, an unknown
// option with a message that does not repeat it, and a line that starts with
// "-" follows "--". A line in the environment never answers for them.
TEST_F(Checker, HelpUnknownOptionsAndTheEndOfOptions) {
    const std::string unknown = "mulvo-check: unknown option (see mulvo-check --help)\n";
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        CheckerLaunch launch = withArgs({help});
        launch.line = secretLine;
        const CheckerResult result = runChecker(launch);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out.starts_with("Usage: mulvo-check [--] [COMMAND LINE...]\n")) << result.out;
        EXPECT_EQ(result.err, "");
    }
    struct Case {
        std::vector<std::string> args;
        Answer expected;
    };
    const Case cases[] = {
        {{"--bogus"}, {2, unknown}},         {{"-" + secretValue, "x"}, {2, unknown}},
        {{"--", "-x", secretLine}, {0, ""}}, {{"--", "--help"}, {1, ""}},
        {{"-", secretLine}, {0, ""}},        {{plainLine, "--help"}, {1, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(answer(withArgs(c.args)), c.expected);
    }
    CheckerLaunch hooked = withArgs({"--bogus"});
    hooked.from = "env";
    hooked.line = plainLine;
    EXPECT_EQ(answer(hooked), (Answer{2, unknown}));
    // "--" alone leaves the line to standard input.
    CheckerLaunch piped = withArgs({"--"});
    piped.input = secretLine;
    EXPECT_EQ(answer(piped), (Answer{0, ""}));
}

TEST_F(Checker, RepairsArgumentsThatAreNotUTF8) {
    EXPECT_EQ(answer(withArgs({"echo", "caf\xe9", secretValue})), (Answer{0, ""}));
    EXPECT_EQ(answer(withArgs({"echo", "\xff\xfe", "\xe2\x82"})), (Answer{1, ""}));
}

TEST_F(Checker, AnswersFromStandardInput) {
    EXPECT_EQ(answer(withInput(secretLine)), (Answer{0, ""}));
    EXPECT_EQ(answer(withInput(plainLine + "\n")), (Answer{1, ""}));
    EXPECT_EQ(answer(withInput("")), (Answer{1, ""}));
    // More than a pipe holds at once, read to its end.
    EXPECT_EQ(answer(withInput(secretLine + "\n" + std::string(300000, 'x'))), (Answer{0, ""}));
    CheckerLaunch nothing = withArgs({});
    EXPECT_EQ(answer(nothing), (Answer{1, ""})); // standard input at /dev/null
}

// The hooks hand the line over in the environment; it is the whole text even
// when arguments or standard input say otherwise.
TEST_F(Checker, AnswersFromTheEnvironment) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> args;
        std::optional<std::string> input;
        int status;
    };
    const Case cases[] = {
        {"a secret", secretLine, {}, std::nullopt, 0},
        {"a plain line", plainLine, {}, std::nullopt, 1},
        {"empty", "", {}, std::nullopt, 1},
        {"not UTF-8", "echo caf\xe9 " + secretValue, {}, std::nullopt, 0},
        {"over plain arguments", secretLine, {plainLine}, std::nullopt, 0},
        {"over a secret on standard input", plainLine, {}, secretLine, 1},
        {"over a secret in the arguments", plainLine, {secretLine}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckerLaunch launch = withArgs(c.args);
        launch.line = c.line;
        launch.input = c.input;
        EXPECT_EQ(answer(launch), (Answer{c.status, ""}));
    }
}

// A hook says where each line is. A MULVO_LINE the user's shell exports stays
// in the environment of every call: when the hook says the line is on standard
// input, that stale value must not answer for it.
TEST_F(Checker, TakesTheLineFromWhereTheHookSays) {
    struct Case {
        const char* what;
        std::optional<std::string> from;
        std::optional<std::string> line;
        std::optional<std::string> input;
        int status;
    };
    const Case cases[] = {
        {"standard input beside a stale plain line", "stdin", plainLine, secretLine, 0},
        {"standard input beside a stale secret", "stdin", secretLine, plainLine, 1},
        {"standard input with no line", "stdin", std::nullopt, secretLine, 0},
        {"the environment over standard input", "env", secretLine, plainLine, 0},
        {"the environment, plain", "env", plainLine, secretLine, 1},
        {"the environment, the line missing", "env", std::nullopt, secretLine, 1},
        {"an unknown place: as before, the line", "elsewhere", secretLine, plainLine, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckerLaunch launch = withArgs({});
        launch.from = c.from;
        launch.line = c.line;
        launch.input = c.input;
        EXPECT_EQ(answer(launch), (Answer{c.status, ""}));
    }
}

// A run that cannot finish ends itself before the shell waiting on it is
// stuck: killed by its alarm, it answers nothing and lets the command through.
// So it is when the shell ignores or blocks the alarm's signal, which exec hands on.
TEST_F(Checker, EndsItselfWhenItsInputNeverEnds) {
    using Alarm = CheckerLaunch::Alarm;
    for (const Alarm alarm : {Alarm::byDefault, Alarm::ignored, Alarm::blocked}) {
        SCOPED_TRACE(static_cast<int>(alarm));
        CheckerLaunch launch = withInput(secretLine);
        launch.inputNeverEnds = true;
        launch.alarmSeconds = 0;
        launch.alarmSignal = alarm;
        const CheckerResult result = runChecker(launch);
        EXPECT_EQ(result.signal, SIGALRM);
        EXPECT_EQ(result.out + result.err, "");
    }
}

// A line far longer than the scan looks at is answered from its start, and
// taken whole from the writer: a hook's pipe never breaks.
TEST_F(Checker, AnswersAHugeLineFromItsScannedStart) {
    const std::string tail(10 << 20, 'x');
    struct Case {
        std::string input;
        int status;
    };
    const Case cases[] = {
        {secretLine + " " + tail, 0},
        {plainLine + " " + tail, 1},
        {plainLine + tail + " " + secretLine, 1}, // beyond the scan's reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const CheckerResult result = runChecker(withInput(c.input));
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.inputTaken);
    }
}

// A line ten times longer takes no more memory than one just past what the
// scan looks at. The line comes from a file here, so that the test's own
// memory, which a forked child starts with, stays the same for both runs.
TEST_F(Checker, ReadsAHugeLineInBoundedMemory) {
    const auto peak = [&](std::size_t megabytes) {
        const fs::path file = temp.path() / "line";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << plainLine;
        const std::string chunk(1 << 20, 'x');
        for (std::size_t i = 0; i < megabytes; ++i) out << chunk;
        out.close();
        CheckerLaunch launch;
        launch.inputFile = file;
        launch.rules = rulesFile;
        const CheckerResult result = runChecker(launch);
        EXPECT_EQ(result.status, 1);
        return result.maxRssKiB;
    };
    const long small = peak(1);
    const long huge = peak(10);
    EXPECT_LT(huge - small, 1024) << huge << " KiB against " << small;
}

TEST_F(Checker, RepairsStandardInputThatIsNotUTF8) {
    struct Case {
        std::string input;
        int status;
    };
    const Case cases[] = {
        {"\xff" + secretLine, 0},
        {secretLine + "\xe2\x82", 0},
        {"echo caf\xe9 " + secretValue, 0},
        {std::string(70000, 'a') + "\x80 " + secretValue, 0},
        {"\xc0\xaf", 1},
        {"\xed\xa0\x80", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(answer(withInput(c.input)), (Answer{c.status, ""}));
        // The same bytes as an argument get the same answer.
        EXPECT_EQ(answer(withArgs({c.input})), (Answer{c.status, ""}));
    }
}

TEST_F(Checker, ReportsARuleFileItCannotUse) {
    const fs::path fifo = temp.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each one once hung the checker in open() or read until memory ran out;
    // runChecker's alarm ends a run that hangs.
    const std::pair<const char*, std::string> cases[] = {
        {"a FIFO with no writer", fifo.string()},
        {"an endless device", "/dev/zero"},
        {"a huge sparse file", mulvo::test::sparseFile(temp.path() / "huge.json", std::uintmax_t{1} << 30).string()},
        {"just over the cap",
         mulvo::test::sparseFile(temp.path() / "over.json", (std::uintmax_t{16} << 20) + 1).string()},
        {"missing", (temp.path() / "missing.json").string()},
        {"a folder", temp.path().string()},
        {"not JSON", writeFile(temp.path() / "broken.json", "[{\"id\":").string()},
        {"not a list of rules", writeFile(temp.path() / "object.json", "{}").string()},
        {"a rule without its source",
         writeFile(temp.path() / "partial.json", R"([{"id":"a","kind":"b","regex":"c","keywords":["c"],"group":0}])")
             .string()},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        CheckerLaunch launch = withArgs({secretLine});
        launch.rules = path;
        EXPECT_EQ(answer(launch), (Answer{2, noRulesMessage}));
        launch = withInput(secretLine);
        launch.rules = path;
        EXPECT_EQ(answer(launch), (Answer{2, noRulesMessage}));
    }
}

// Root reads files whatever their mode, so as root the checker runs as nobody,
// installed in a folder everyone can reach; the readable run first shows that it
// is the file's mode that turns it away.
TEST_F(Checker, ReportsARuleFileWithoutReadPermission) {
    CheckerLaunch launch = withArgs({secretLine});
    if (::geteuid() == 0) {
        const fs::path checker = installChecker(temp.path());
        for (const fs::path& folder : {temp.path(), checker.parent_path()})
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(rulesFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        launch.program = "/usr/bin/setpriv";
        launch.args = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", checker.string(), secretLine};
    }
    ASSERT_EQ(answer(launch), (Answer{0, ""}));
    fs::permissions(rulesFile, fs::perms::none);
    EXPECT_EQ(answer(launch), (Answer{2, noRulesMessage}));
}

TEST_F(Checker, TakesARelativeRulePathAgainstTheCurrentFolder) {
    CheckerLaunch launch = withArgs({secretLine});
    launch.rules = "rules.json";
    launch.folder = temp.path();
    EXPECT_EQ(answer(launch), (Answer{0, ""}));
}

// Without MULVO_RULES (unset or empty) the checker reads share/mulvo/rules.json
// beside its own bin/ folder.
TEST_F(Checker, FindsTheRulesOfItsOwnInstall) {
    for (const std::optional<std::string>& rules : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        TempFolder install;
        CheckerLaunch launch = withArgs({secretLine});
        launch.rules = rules;
        launch.program = installChecker(install.path());
        EXPECT_EQ(answer(launch), (Answer{2, noRulesMessage}));
        writeFile(install.path() / "share/mulvo/rules.json", zorkRules);
        EXPECT_EQ(answer(launch), (Answer{0, ""}));
        launch.args = {plainLine};
        EXPECT_EQ(answer(launch), (Answer{1, ""}));
    }
}

TEST_F(Checker, FindsTheStagedRulesFromTheBuildTree) {
    CheckerLaunch launch;
    launch.args = {plainLine};
    EXPECT_EQ(answer(launch), (Answer{1, ""}));
}

TEST_F(Checker, FindsItsRulesThroughASymbolicLink) {
    fs::path program = installChecker(temp.path() / "install");
    writeFile(temp.path() / "install/share/mulvo/rules.json", zorkRules);
    fs::create_directories(temp.path() / "elsewhere" / "bin");
    fs::path link = temp.path() / "elsewhere" / "bin" / "mulvo-check";
    fs::create_symlink(program, link);

    CheckerLaunch launch = withArgs({secretLine});
    launch.rules.reset();
    launch.program = link;
    EXPECT_EQ(answer(launch), (Answer{0, ""}));
}

// Started by its bare name from a folder that someone else controls, the checker
// still reads the rules of its own install, never files planted near that folder.
TEST_F(Checker, IgnoresRulesPlantedAroundTheCurrentFolder) {
    const std::string quuxRules = R"([{"id":"test.quux","kind":"Quux","regex":"quux_[a-z]+",
      "keywords":["quux"],"group":0,"source":"planted"}])";
    const std::string quuxLine = "echo quux_hello";
    fs::path program = installChecker(temp.path() / "install");
    writeFile(temp.path() / "planted/share/mulvo/rules.json", quuxRules);
    writeFile(temp.path() / "planted/bin/rules.json", quuxRules);
    writeFile(temp.path() / "planted/bin/share/mulvo/rules.json", quuxRules);

    CheckerLaunch launch;
    launch.args = {quuxLine};
    launch.program = program;
    launch.argv0 = "mulvo-check";
    launch.folder = temp.path() / "planted" / "bin";
    EXPECT_EQ(answer(launch), (Answer{2, noRulesMessage}));
    writeFile(temp.path() / "install/share/mulvo/rules.json", "[]");
    EXPECT_EQ(answer(launch), (Answer{1, ""}));
    // The planted rule does find the line when named on purpose.
    launch.rules = (temp.path() / "planted" / "bin" / "rules.json").string();
    EXPECT_EQ(answer(launch), (Answer{0, ""}));
}

TEST_F(Checker, ReadsTheRuleFileAfreshOnEveryRun) {
    EXPECT_EQ(answer(withArgs({secretLine})), (Answer{0, ""}));
    writeFile(temp.path() / "rules.json", "[]");
    EXPECT_EQ(answer(withArgs({secretLine})), (Answer{1, ""}));
}

} // namespace
