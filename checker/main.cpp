// mulvo-check: answers by exit status whether a command line holds a secret.
//   0 a secret, 1 none, 2 no answer possible.
// Shell hooks run it for every command typed, so it does only what the answer
// needs: no stdio streams, nothing on standard output, at most one line on
// standard error, and the secret itself is never written anywhere.
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

#include "checker/CommandText.h"
#include "checker/RulesPath.h"
#include "engine/SecretScanner.h"

namespace {

enum Status { secretFound = 0, noSecret = 1, noAnswer = 2 };

[[noreturn]] void finish(Status status, std::string_view message = {}) {
    if (!message.empty()) {
        ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
        (void)ignored;
    }
    // Nothing is buffered and nothing needs tearing down; skipping destructors
    // keeps the rule set's release off every command line.
    std::_Exit(status);
}

// The hooks wait for the answer before the prompt comes back, so a checker
// stuck on anything (input that never ends, a stalled disk) is ended by the
// kernel's alarm: killed by a signal, it lets the command through. An alarm
// set before exec is the caller's own limit and stands.
constexpr unsigned timeLimitSeconds = 3;

void limitTime() {
    if (const unsigned callers = ::alarm(timeLimitSeconds); callers != 0) ::alarm(callers);
}

} // namespace

int main(int argc, char** argv) {
    using namespace mulvo;
    limitTime();
    std::string text;
    if (std::optional<std::string> line = checker::textFromEnvironment()) {
        text = std::move(*line);
    } else if (argc > 1) {
        text = checker::textFromArguments(argc, argv);
    } else {
        std::optional<std::string> input = checker::textFromStandardInput();
        if (!input) finish(noAnswer);
        text = std::move(*input);
    }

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
        finish(scanner->firstSecret(text) ? secretFound : noSecret);
    } catch (...) {
        // Out of memory while scanning: the hooks let the command through.
        finish(noAnswer);
    }
}
