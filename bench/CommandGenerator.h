/*
 * Draws every benchmark value from one Mersenne Twister seeded in the constructor, so a given seed
 * and call order give the same texts with a given standard library. below is the only source of
 * randomness. pick, chars and alnum build on it, fakeSecret builds on chars and alnum, and
 * historyLine and mixedBlock build on all of these. Every call advances the shared engine, so
 * adding a call anywhere changes every later output.
 */
#pragma once
// Made-up commands and texts for the benchmarks, from a fixed seed. The keys
// have the shapes of real ones but are random: none is a credential.
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace mulvo::bench {

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // Uniform over 0 to n - 1 inclusive. n must be at least 1, because for 0 the unsigned n - 1
    // wraps to the largest value.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    // N is deduced from the array, so every entry of a list can be drawn without a separate count.
    template <std::size_t N>
    const char* pick(const char* const (&list)[N]) {
        return list[below(N)];
    }

    // alphabet must not be empty; each character is an independent draw.
    std::string chars(std::string_view alphabet, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += alphabet[below(alphabet.size())];
        return out;
    }
    std::string alnum(std::size_t n) {
        return chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", n);
    }

    // A fake credential in one of the common shapes.
    std::string fakeSecret() {
        // Six shapes, each with probability 1/6. Each is a fixed prefix followed by random tails
        // of the stated alphabets and lengths.
        switch (below(6)) {
        case 0: return "ghp_" + alnum(36);
        case 1: return "AKIA" + chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 16);
        case 2: return "sk_live_" + alnum(24);
        case 3: return "xoxb-" + chars("0123456789", 11) + "-" + chars("0123456789", 12) + "-" + alnum(24);
        case 4: return "glpat-" + alnum(20);
        default: return "npm_" + alnum(36);
        }
    }

    std::string word() {
        static const char* const words[] = {"build", "release", "fix",    "update", "config",  "server", "client",
                                            "cache", "index",   "report", "deploy", "staging", "data",   "main"};
        return pick(words);
    }

    // One shell command; about one in `leakOdds` sets or sends a made-up key.
    std::string historyLine(std::size_t leakOdds = 150) {
        // With the default leakOdds of 150, this branch is taken with probability 1/150.
        if (below(leakOdds) == 0) {
            static const char* const leaks[] = {
                "export GITHUB_TOKEN=", "curl -H 'Authorization: token ",
                "npm config set //registry.npmjs.org/:_authToken=", "git remote set-url origin https://oauth2:"};
            return pick(leaks) + fakeSecret();
        }
        // Otherwise one of twelve templates, each with probability 1/12, with words and numbers
        // filled in.
        switch (below(12)) {
        case 0: return "git commit -m '" + word() + " the " + word() + " step'";
        case 1: return "cd ~/src/" + word() + "-" + word();
        case 2: return "ls -la";
        case 3: return "docker run --rm -it -v $PWD:/app " + word() + ":latest bash";
        case 4: return "kubectl get pods -n " + word() + " -o wide";
        case 5: return "curl -s https://api.internal.test/v1/" + word() + "?page=" + std::to_string(below(50));
        case 6: return "grep -rn 'TODO' src/" + word() + "/";
        case 7: return "python3 manage.py " + word() + " --settings=conf." + word();
        case 8: return "ssh deploy@" + word() + "-" + std::to_string(below(9)) + ".example.test";
        case 9: return "make -j8 " + word() + " && ./bin/" + word();
        case 10: return "vim src/" + word() + "/" + word() + ".cpp";
        default: return "git push origin " + word() + "/" + word();
        }
    }

    std::string mixedBlock() {
        // Four kinds of text, each with probability 1/4: a C++ function, a log line, a JSON object
        // and an English sentence, each ending in a newline.
        switch (below(4)) {
        case 0:
            return "int " + word() +
                   "Count(const std::vector<Item>& items) {\n    int n = 0;\n"
                   "    for (const auto& item : items) if (item." +
                   word() + "()) ++n;\n    return n;\n}\n";
        case 1:
            return "2024-05-0" + std::to_string(1 + below(9)) + "T12:0" + std::to_string(below(10)) + ":11Z INFO " +
                   word() + "-service request id=" + chars("0123456789abcdef", 16) + " path=/api/" + word() +
                   " status=200 took=" + std::to_string(below(900)) + "ms\n";
        case 2:
            return "{\"name\": \"" + word() + "\", \"version\": \"1." + std::to_string(below(20)) +
                   ".0\", \"enabled\": true, \"tags\": [\"" + word() + "\", \"" + word() + "\"]}\n";
        default:
            return "The " + word() + " team will review the " + word() +
                   " notes on Thursday; please add your comments to the shared document before then.\n";
        }
    }

private:
    std::mt19937 random_;
};

} // namespace mulvo::bench
