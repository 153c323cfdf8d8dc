// Full scans of inputs built to be hard on the scan, each at 64, 128 and 256
// KiB, with the built-ins only and with the shipped rules. Each is judged on
// the scanning thread's CPU time, the least of several scans: a repeated
// mark or random text breaks its bound when its 256 KiB scan takes 25 ms or
// more, an input full of real findings when it takes more than three times
// the mixed copy (bench_engine's 256 KiB text, timed in the same run with the
// same rules); any input breaks it when its time grows faster than its size:
// 256 KiB taking well over four times 64 KiB, each doubling of the size more
// than doubling the time. A scan over its bound is run again, up to 25 times
// or 2 s: a scan that shares its core with a busy machine's other work is
// slow now and then, one that does too much is slow every time. Beside each,
// its time as a multiple of the mixed copy's. Exits 1 when any input breaks
// its bound.
//   bench_adversarial [NAME-SUBSTRING]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/MixedCopy.h"
#include "engine/CoreSecrets.h"

namespace {

using mulvo::SecretRule;
using mulvo::SecretScanner;

constexpr std::size_t kib = 1024;
constexpr std::size_t sizes[] = {64 * kib, 128 * kib, 256 * kib};
// Four times the size may take four times as long; the rest is noise and the
// caches a larger text spills out of.
constexpr double growthBound = 4.0 * 1.5;
// The goal at 256 KiB, and for inputs full of findings, the multiple of the mixed copy.
constexpr double goalSeconds = 0.025;
constexpr double findingsMultiple = 3.0;
// Growth is judged from this time at 256 KiB on: below it, caches and the
// noise of a shared machine weigh more than the size.
constexpr double floorSeconds = 0.010;

const SecretScanner& scanner(bool withRules) {
    static const SecretScanner builtinsOnly({});
    static const SecretScanner shipped = [] {
        try {
            return SecretScanner(SecretScanner::load(MULVO_STAGE_DIR "/share/mulvo/rules.json")->rules());
        } catch (const mulvo::RuleFileError& error) {
            std::fprintf(stderr, "no shipped rules: %s (build the target that stages them)\n", error.what());
            std::exit(2);
        }
    }();
    return withRules ? shipped : builtinsOnly;
}

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The least time of several scans: at least three and 0.15 s of them, and
// more while the least is over `bound`.
double scanSeconds(const SecretScanner& engine, const std::string& text, std::size_t& found, double bound) {
    double best = 1e9;
    double spent = 0;
    for (int round = 0; round < 25 && (round < 3 || spent < 0.15 || best >= bound) && spent < 2.0; ++round) {
        const double start = threadSeconds();
        found = engine.scan(text).size();
        const double took = threadSeconds() - start;
        best = std::min(best, took);
        spent += took;
    }
    return best;
}

std::string repeated(std::string_view part, std::size_t bytes) {
    std::string text;
    while (text.size() + part.size() <= bytes) text += part;
    return text;
}

std::string randomChars(std::mt19937& random, std::string_view alphabet, std::size_t n) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out += alphabet[pick(random)];
    return out;
}

constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// One line of everything the detectors look for, none of it a complete secret
// more often than by chance.
std::string mixedLine(std::size_t bytes) {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> kind(0, 11);
    std::string text;
    while (text.size() + 600 < bytes) {
        switch (kind(random)) {
        case 0: text += randomChars(random, alnum, 40); break;
        case 1: text += "key=" + randomChars(random, alnum, 12); break;
        case 2: text += "postgres://u:" + randomChars(random, alnum, 10) + "@h"; break;
        case 3: text += "a://b:c@"; break;
        case 4: text += "--token " + randomChars(random, alnum, 20); break;
        case 5: text += "Authorization: Bearer " + randomChars(random, alnum, 16); break;
        case 6:
            text += "eyJ" + randomChars(random, alnum, 12) + "." + randomChars(random, alnum, 12) + "." +
                    randomChars(random, alnum, 20);
            break;
        case 7: text += "-----BEGIN PRIVATE KEY-----"; break;
        case 8: text += "verification=" + randomChars(random, base64Alphabet, 30); break;
        case 9: text += "X-API-Key: " + randomChars(random, alnum, 14); break;
        case 10: text += "secret_" + randomChars(random, alnum, 43); break;
        default: text += randomChars(random, "0123456789abcdef", 64); break;
        }
        text += ' ';
    }
    return text;
}

struct Input {
    std::string name;
    std::function<std::string(std::size_t)> make;
    // Full of real findings: judged against the mixed copy, not the goal.
    bool findings = false;
};

Input repeatedInput(std::string part) {
    std::string name = "repeated \"" + part + "\"";
    for (std::size_t at = name.find('\n'); at != std::string::npos; at = name.find('\n', at))
        name.replace(at, 1, "\\n");
    return {name, [part](std::size_t bytes) { return repeated(part, bytes); }};
}

std::vector<Input> inputs() {
    std::vector<Input> all;
    all.push_back({"random base64", [](std::size_t bytes) {
                       std::mt19937 random(1);
                       return randomChars(random, base64Alphabet, bytes);
                   }});
    all.push_back({"random hex", [](std::size_t bytes) {
                       std::mt19937 random(3);
                       return randomChars(random, "0123456789abcdef", bytes);
                   }});
    all.push_back({"mixed tokens, one line", mixedLine, true});
    // Every name the assignment reader takes for a secret, with each operator.
    for (const char* word :
         {"key",    "secret",   "secrets",    "token",         "tokens",     "pass",       "pw",          "pwd",
          "passwd", "password", "passphrase", "cred",          "creds",      "credential", "credentials", "auth",
          "apikey", "api_key",  "accesskey",  "client_secret", "auth_token", "db_pass"}) {
        for (const char* op : {"=", ":", " "}) all.push_back(repeatedInput(std::string(word) + op));
    }
    for (const char* part : {"pass=x",
                             "pass='",
                             "pass=\"",
                             "pass=$",
                             "pass={",
                             "pass=<",
                             "pass=&",
                             "$PASS=",
                             "<pass>",
                             "<pass>x</",
                             "password:\n",
                             "password:\n  ",
                             "pass=\n",
                             "token: |\n",
                             "- name: TOKEN\n",
                             "\"key\":",
                             "key=\"",
                             "--pass=",
                             "--token ",
                             "-p",
                             "-p ",
                             "--password ",
                             "a://b:c@",
                             "a://b:",
                             "://",
                             "user:pass@",
                             "Authorization: Bearer ",
                             "Authorization: ",
                             "Bearer ",
                             "X-API-Key: ",
                             "eyJ",
                             "eyJa.",
                             "eyJhbGciOi.",
                             "-----BEGIN ",
                             "-----BEGIN PGP MESSAGE-----",
                             "-----BEGIN PRIVATE KEY-----\n",
                             "-----END ",
                             "PuTTY-User-Key-File-2: ",
                             "$6$",
                             "$6$salt$",
                             "{SSHA}",
                             "enc[",
                             "ENC[",
                             "vault:v1:",
                             "encrypted:",
                             "md5",
                             "AgA",
                             "AQICAH",
                             "pk_live_",
                             "xpub",
                             "\"kty\":",
                             "\"n\":\"",
                             "<Modulus>",
                             "$ANSIBLE_VAULT;1.1;AES256\n",
                             "ghp_",
                             "sk_live_",
                             "AKIA",
                             "=",
                             ":",
                             ": ",
                             "\"",
                             "'",
                             "`",
                             "&",
                             "\\",
                             "%2",
                             "\n",
                             " ",
                             "x",
                             "a1",
                             "Aa1+/",
                             "\xc3\xa9",
                             "12 caract\xc3\xa8res "}) {
        all.push_back(repeatedInput(part));
    }
    all.push_back({"many findings", [](std::size_t bytes) { return repeated("pw=k9Xw2Lq8\n", bytes); }, true});
    // Each header line's search for the other names must stop at its line, not
    // run on to the one far away.
    all.push_back({"header lines, a rare name last", [](std::size_t bytes) {
                       const std::string last = "Ocp-Apim-Subscription-Key: q8Zr2Lw9Xk4Tn7Vb\n";
                       return repeated("X-API-Key: k9Xw2Lq8Rt5Yp3Mz\nplain line\n", bytes - last.size()) + last;
                   }});
    return all;
}

} // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::size_t found = 0;
    double reference[2];
    const std::string copy = mulvo::bench::mixedCopy(256 * kib);
    for (int rules = 0; rules < 2; ++rules) reference[rules] = scanSeconds(scanner(rules != 0), copy, found, 0);
    std::printf("mixed copy of 256 KiB: built-ins %.2f ms, with rules %.2f ms; bound at 256 KiB %.0f ms, or %.0fx "
                "the copy for inputs full of findings; growth 256/64 at most %.1fx; load %.1f\n\n",
                reference[0] * 1e3, reference[1] * 1e3, goalSeconds * 1e3, findingsMultiple, growthBound, load);
    std::printf("%-38s %-8s %9s %9s %9s %7s %7s %7s %6s  %s\n", "input", "rules", "64 KiB", "128 KiB", "256 KiB",
                "256/64", "x copy", "bound", "found", "verdict");
    int broken = 0;
    for (const Input& input : inputs()) {
        if (input.name.find(only) == std::string::npos) continue;
        for (int rules = 0; rules < 2; ++rules) {
            const double bound = input.findings ? findingsMultiple * reference[rules] : goalSeconds;
            double times[std::size(sizes)];
            for (std::size_t i = 0; i < std::size(sizes); ++i) {
                const double share = static_cast<double>(sizes[i]) / static_cast<double>(sizes[2]);
                times[i] = scanSeconds(scanner(rules != 0), input.make(sizes[i]), found, bound * share);
            }
            const double growth = std::max(times[2], floorSeconds) / std::max(times[0], floorSeconds / 4);
            // Both doublings must grow faster than the size: one slow point is
            // the machine's noise, a square grows fourfold at each.
            const double step = std::sqrt(growthBound);
            const bool eachStep = times[1] > step * std::max(times[0], floorSeconds / 4) &&
                                  std::max(times[2], floorSeconds) > step * times[1];
            const bool slow = times[2] >= bound;
            const bool growing = growth > growthBound && eachStep;
            if (slow || growing) ++broken;
            std::printf("%-38s %-8s %7.2fms %7.2fms %7.2fms %6.1fx %6.1fx %5.1fms %6zu  %s\n", input.name.c_str(),
                        rules ? "shipped" : "built-in", times[0] * 1e3, times[1] * 1e3, times[2] * 1e3, growth,
                        times[2] / reference[rules], bound * 1e3, found,
                        slow && growing ? "SLOW, GROWS"
                        : slow          ? "SLOW"
                        : growing       ? "GROWS"
                                        : "ok");
            std::fflush(stdout);
        }
    }
    std::printf("\n%d input%s broke %s bound\n", broken, broken == 1 ? "" : "s", broken == 1 ? "its" : "their");
    return broken == 0 ? 0 : 1;
}
