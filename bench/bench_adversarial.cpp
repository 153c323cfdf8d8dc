// Full scans of 256 KiB inputs built to be hard on the built-in detectors: every
// one should stay far below 50 ms on one core. Argument 0 scans with the
// built-ins only, 1 with the shipped rules as well.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/CoreSecrets.h"

namespace {

using mulvo::SecretRule;
using mulvo::SecretScanner;

constexpr std::size_t inputBytes = std::size_t{256} * 1024;

const SecretScanner& scanner(std::int64_t withRules) {
    static const SecretScanner builtinsOnly({});
    static const SecretScanner shipped = [] {
        try {
            return SecretScanner(SecretScanner::load(MULVO_STAGE_DIR "/share/mulvo/rules.json")->rules());
        } catch (const mulvo::RuleFileError&) {
            return SecretScanner(std::vector<SecretRule>{});
        }
    }();
    return withRules ? shipped : builtinsOnly;
}

std::string repeated(std::string_view part) {
    std::string text;
    while (text.size() + part.size() <= inputBytes) text += part;
    return text;
}

std::string randomChars(std::mt19937& random, std::string_view alphabet, std::size_t n) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += alphabet[pick(random)];
    return out;
}

constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string randomBase64() {
    std::mt19937 random(1);
    return randomChars(random, base64Alphabet, inputBytes);
}

// One line of everything the detectors look for, none of it a complete secret
// more often than by chance.
std::string mixedLine() {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> kind(0, 11);
    std::string text;
    while (text.size() < inputBytes - 600) {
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

void scanInput(benchmark::State& state, const std::string& text) {
    const SecretScanner& chosen = scanner(state.range(0));
    std::size_t found = 0;
    for (auto _ : state) found = chosen.scan(text).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    state.counters["found"] = static_cast<double>(found);
}

void BM_RandomBase64(benchmark::State& state) { scanInput(state, randomBase64()); }
void BM_RepeatedKeyAssignment(benchmark::State& state) { scanInput(state, repeated("key=")); }
void BM_RepeatedPassAssignment(benchmark::State& state) { scanInput(state, repeated("pass=")); }
void BM_RepeatedAuthority(benchmark::State& state) { scanInput(state, repeated("a://b:c@")); }
void BM_MixedTokensOneLine(benchmark::State& state) { scanInput(state, mixedLine()); }
// Every line a finding: the collector holds some 20 000 candidates.
void BM_ManyFindings(benchmark::State& state) { scanInput(state, repeated("pw=k9Xw2Lq8\n")); }

BENCHMARK(BM_RandomBase64)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedKeyAssignment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedPassAssignment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedAuthority)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedTokensOneLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyFindings)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
