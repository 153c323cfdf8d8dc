// mulvo-check: answers by exit status whether a command line holds a secret.
//   0 a secret, 1 none, 2 no answer possible.
// Shell hooks run it for every command typed, so it does only what the answer
// needs: no stdio streams, nothing on standard output (but the usage that
// --help asks for), at most one line on standard error, and the secret itself
// is never written anywhere.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "checker/CommandText.h"
#include "checker/RulesPath.h"
#include "engine/SecretScanner.h"

namespace {

namespace checker = mulvo::checker;

enum Status { secretFound = 0, noSecret = 1, noAnswer = 2, usageShown = 0 };

[[noreturn]] void finish(Status status, std::string_view message = {}, int stream = STDERR_FILENO) {
    if (!message.empty()) {
        ssize_t ignored = ::write(stream, message.data(), message.size());
        (void)ignored;
    }
    // Nothing is buffered and nothing needs tearing down; skipping destructors
    // keeps the rule set's release off every command line.
    std::_Exit(status);
}

// The hooks wait for the answer before the prompt comes back, so a checker
// stuck on anything (input that never ends, a stalled disk) is ended by the
// kernel's alarm: killed by a signal, it lets the command through. An alarm
// set before exec is the caller's own limit and stands. A shell that ignores
// or blocks SIGALRM (`trap '' ALRM`) hands both on through exec, which would
// leave the alarm without effect: the default action comes back first.
constexpr unsigned timeLimitSeconds = 3;

void limitTime() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(SIGALRM, &byDefault, nullptr);
    sigset_t alarmOnly;
    ::sigemptyset(&alarmOnly);
    ::sigaddset(&alarmOnly, SIGALRM);
    ::sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    if (const unsigned callers = ::alarm(timeLimitSeconds); callers != 0) ::alarm(callers);
}

constexpr std::string_view usage =
    "Usage: mulvo-check [--] [COMMAND LINE...]\n"
    "Tells by its exit status whether a command line holds a secret:\n"
    "  0 a secret, 1 none, 2 no answer (the shell hooks then let the command through).\n"
    "The line is MULVO_LINE with MULVO_INPUT=env, standard input with MULVO_INPUT=stdin;\n"
    "else MULVO_LINE when set, else the arguments joined by spaces, else standard input.\n"
    "MULVO_RULES names the rule file (by default share/mulvo/rules.json of the install).\n";

// Options come first; a line to check that starts with "-" follows "--". The
// option is not repeated in the message: it may be a key typed by mistake.
constexpr std::string_view unknownOption = "mulvo-check: unknown option (see mulvo-check --help)\n";

// The first argument of a line given as arguments, past the options. Read
// before anything else, so that a MULVO_LINE left in the environment never
// answers for --help.
int firstLineArgument(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") finish(usageShown, usage, STDOUT_FILENO);
    if (first == "--") return 2;
    if (first.size() > 1 && first.front() == '-') finish(noAnswer, unknownOption);
    return 1;
}

// Where the line is: where the hook says, or else, for callers that say
// nothing, MULVO_LINE when set, the arguments, standard input.
std::optional<std::string> commandText(int argc, char** argv, int first) {
    switch (checker::saidSource()) {
    case checker::Source::environment: return checker::textFromEnvironment().value_or(std::string());
    case checker::Source::standardInput: return checker::textFromStandardInput();
    case checker::Source::unsaid: break;
    }
    if (std::optional<std::string> line = checker::textFromEnvironment()) return line;
    if (argc > first) return checker::textFromArguments(argc - first + 1, argv + first - 1);
    return checker::textFromStandardInput();
}

} // namespace

int main(int argc, char** argv) {
    using namespace mulvo;
    limitTime();
    const int first = firstLineArgument(argc, argv);
    std::optional<std::string> text = commandText(argc, argv, first);
    if (!text) finish(noAnswer);

    constexpr std::string_view noRules = "mulvo-check: can't read rules.json (set MULVO_RULES)\n";
    std::string rules = checker::rulesPath();
    if (rules.empty()) finish(noAnswer, noRules);
    std::unique_ptr<SecretScanner> scanner;
    try {
        scanner = SecretScanner::load(rules);
    } catch (...) {
        finish(noAnswer, noRules);
    }

    try {
        finish(scanner->firstSecret(*text) ? secretFound : noSecret);
    } catch (...) {
        // Out of memory while scanning: the hooks let the command through.
        finish(noAnswer);
    }
}
