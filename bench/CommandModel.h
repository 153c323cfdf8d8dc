/*
 * Produces one shell history line per call to line(), all drawn from its own Generator, so a seed
 * fixes the sequence of lines as long as the calls stay in order. line() first decides, with odds
 * of 1 in keyOdds, whether to embed a key through withKey. Otherwise it picks a pipeline, two
 * commands joined by && or ||, a loop, an assignment-prefixed command or a single command. These
 * shapes are built from command() and small helpers for words, files, paths, hosts, URLs, hashes
 * and quoting. Every helper call draws further values from the shared engine.
 */
#pragma once
// Shell history as people type it, from a fixed seed: many tools with their
// subcommands and options, paths, URLs with queries, quoting, variables,
// command substitutions, long pipelines and loops, commit hashes, digests and
// ids that look random but are no secret; about one line in 200 holds a
// made-up key in one of the ways keys reach a command line. None is a
// credential.
#include <cstddef>
#include <string>

#include "bench/CommandGenerator.h"

namespace mulvo::bench {

class CommandModel {
public:
    // keyOdds must be at least 1, as Generator::below requires. The default gives a key in about
    // one line out of 200.
    explicit CommandModel(unsigned seed, std::size_t keyOdds = 200) : g_(seed), keyOdds_(keyOdds) {}

    std::string line() {
        if (g_.below(keyOdds_) == 0) return withKey();
        // Ten equal slots: two for a pipeline of 2 to 6 stages, one each for a chained pair, a
        // loop and an assignment prefix, and five for a single command.
        switch (g_.below(10)) {
        case 0:
        case 1: return pipeline(2 + g_.below(5));
        // below(2) is 0 or 1, so each joiner has probability 1/2.
        case 2: return command() + (g_.below(2) ? " && " : " || ") + command();
        case 3: return loop();
        case 4: return assignment() + " " + command();
        default: return command();
        }
    }

private:
    using List = const char* const[];

    std::string word() {
        static List words = {"api",      "web",      "worker", "auth",  "billing",  "search", "ingest",
                             "frontend", "core",     "utils",  "infra", "platform", "mobile", "docs",
                             "legacy",   "payments", "notify", "queue", "gateway"};
        return g_.pick(words);
    }
    std::string file() {
        static List names = {"main",     "config", "index",   "server", "app",    "utils",  "README",
                             "Makefile", "setup",  "handler", "schema", "values", "deploy", "test_api"};
        static List extensions = {".py",   ".go", ".rs", ".ts",  ".js", ".cpp",  ".h",   ".yaml", ".json",
                                  ".toml", ".md", ".sh", ".sql", ".tf", ".conf", ".log", ""};
        // The extensions list ends with an empty entry, so 1 file name in 17 has no extension.
        return std::string(g_.pick(names)) + g_.pick(extensions);
    }
    std::string path() {
        static List roots = {"~/src/",       "./",    "../",  "/etc/",      "/var/log/",      "/tmp/",
                             "~/Downloads/", "/opt/", "src/", "~/.config/", "/usr/local/lib/"};
        std::string out = g_.pick(roots);
        // Zero to three word directories go between the root and the file name.
        for (std::size_t depth = g_.below(4); depth > 0; --depth) out += word() + "/";
        return out + file();
    }
    std::string host() {
        static List domains = {"example.com", "example.org",         "internal.test",    "corp.example",
                               "github.com",  "registry.example.io", "s3.amazonaws.com", "localhost"};
        // Two times in three a word is added as a subdomain; otherwise the bare domain is used.
        return g_.below(3) ? word() + "." + g_.pick(domains) : std::string(g_.pick(domains));
    }
    std::string url() {
        // https is listed twice, so it is drawn with probability 2/6.
        static List schemes = {"https://", "https://", "http://", "ssh://git@", "s3://", "postgres://app@"};
        std::string out = g_.pick(schemes) + host();
        // A port from 1024 to 10023 is added one time in four. Then come one to four path
        // segments, and one time in three a query string.
        if (g_.below(4) == 0) out += ":" + std::to_string(1024 + g_.below(9000));
        for (std::size_t depth = 1 + g_.below(4); depth > 0; --depth) out += "/" + word();
        if (g_.below(3) == 0) out += "?page=" + std::to_string(g_.below(99)) + "&sort=" + word() + "&q=" + word();
        return out;
    }
    // Lowercase hex of length n, used for commit ids, digests, bucket prefixes and UUID groups.
    std::string hash(std::size_t n) { return g_.chars("0123456789abcdef", n); }
    // Five hex groups of 8, 4, 4, 4 and 12 digits joined by dashes.
    std::string uuid() { return hash(8) + "-" + hash(4) + "-" + hash(4) + "-" + hash(4) + "-" + hash(12); }
    std::string number() { return std::to_string(g_.below(100000)); }
    std::string quoted(const std::string& text) {
        // Three styles, each with probability 1/3: single quotes, double quotes, or spaces escaped
        // with a backslash. Quotes already inside text are not escaped.
        switch (g_.below(3)) {
        case 0: return "'" + text + "'";
        case 1: return "\"" + text + "\"";
        default: {
            std::string escaped;
            for (const char c : text) escaped += c == ' ' ? std::string("\\ ") : std::string(1, c);
            return escaped;
        }
        }
    }
    std::string sentence() {
        static List verbs = {"fix", "add", "remove", "update", "refactor", "bump", "revert", "document"};
        // A verb, two words, then " handling" or " for #", and a number half the time. Example:
        // "bump web queue for #4213".
        return std::string(g_.pick(verbs)) + " " + word() + " " + word() + (g_.below(2) ? " handling" : " for #") +
               (g_.below(2) ? "" : number());
    }
    std::string assignment() {
        static List names = {"DEBUG=1",      "RUST_LOG=debug", "NODE_ENV=production",       "GOOS=linux", "CC=clang",
                             "PYTHONPATH=.", "LANG=C",         "KUBECONFIG=~/.kube/staging"};
        return g_.pick(names);
    }

    std::string command() {
        // Twenty-four slots: cases 0 to 22, plus the default for 23, each with probability 1/24.
        switch (g_.below(24)) {
        case 0: {
            static List git = {"status",    "pull --rebase", "fetch --all --prune", "log --oneline -20",  "diff HEAD~1",
                               "stash pop", "branch -vv",    "rebase -i HEAD~5",    "push -u origin HEAD"};
            return std::string("git ") + g_.pick(git);
        }
        case 1: return "git commit -am " + quoted(sentence());
        // A commit hash of 7 to 40 hex digits, or a feature branch name, each half the time.
        case 2: return "git checkout " + (g_.below(2) ? hash(7 + g_.below(34)) : "feature/" + word() + "-" + word());
        case 3:
            return "docker run --rm -it -p " + number() + ":80 -v \"$PWD\":/app -e " + assignment() + " " + word() +
                   "@sha256:" + hash(64);
        case 4: return "docker compose -f " + path() + " logs -f --tail=" + number() + " " + word();
        case 5:
            return "kubectl -n " + word() + " get pods -l app=" + word() + " -o jsonpath='{.items[*].metadata.name}'";
        case 6: return "kubectl rollout restart deployment/" + word() + " --context " + word();
        case 7:
            return "curl -sSL -X POST " + url() + " -H 'Content-Type: application/json' -d '{\"id\":\"" + uuid() +
                   "\",\"n\":" + number() + "}'";
        case 8: return "wget -qO- " + url();
        case 9:
            return "ssh -i ~/.ssh/id_ed25519 -p " + number() + " deploy@" + host() + " 'sudo systemctl status " +
                   word() + "'";
        case 10: return "rsync -avz --delete " + path() + " " + host() + ":" + path();
        case 11:
            return "find " + path() + " -name '*." + file() + "' -mtime -" + std::to_string(g_.below(30)) +
                   " -exec grep -l " + quoted(word()) + " {} +";
        case 12: return "grep -rn --include='*.py' " + quoted(word() + "_" + word()) + " " + path();
        case 13:
            return "aws s3 cp " + path() + " s3://" + word() + "-" + word() + "/" + hash(12) + "/ --region eu-west-" +
                   std::to_string(1 + g_.below(3));
        case 14: return "terraform plan -var-file=" + path() + " -target=module." + word() + " -out=" + file();
        case 15: {
            static List tools = {"npm install --save-dev ",
                                 "pip install -U ",
                                 "cargo add ",
                                 "go get ",
                                 "npm run ",
                                 "yarn ",
                                 "pnpm add ",
                                 "brew install ",
                                 "sudo apt install -y "};
            // Half the packages get an @ suffix taken from number().
            return std::string(g_.pick(tools)) + word() + "-" + word() + (g_.below(2) ? "@" + number() : "");
        }
        case 16: return "python3 -c " + quoted("import json,sys; print(json.load(sys.stdin)['" + word() + "'])");
        case 17: {
            static List editors = {"vim ", "code ", "less +F ", "cat ", "tail -n 200 ", "nano ", "bat "};
            return g_.pick(editors) + path();
        }
        case 18: return "tar -czf " + word() + "-$(date +%Y%m%d).tar.gz -C " + path() + " .";
        case 19: return "openssl x509 -in " + path() + " -noout -subject -dates -fingerprint -sha256";
        case 20:
            return "psql -h " + host() + " -U app -d " + word() + " -c " +
                   quoted("select id, email from users where created_at > now() - interval '" +
                          std::to_string(g_.below(30)) + " days' limit " + number());
        case 21:
            return "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build -j" +
                   std::to_string(1 + g_.below(32));
        case 22:
            return "journalctl -u " + word() + ".service --since " +
                   quoted("2024-0" + std::to_string(1 + g_.below(9)) + "-1" + std::to_string(g_.below(9)));
        default: {
            static List small = {"ls -la", "cd -", "pwd", "htop", "make", "clear", "exit", "history | tail", "df -h"};
            return g_.pick(small);
        }
        }
    }

    std::string stage() {
        static List stages = {"grep -v DEBUG",
                              "sort",
                              "uniq -c",
                              "sort -rn",
                              "head -20",
                              "wc -l",
                              "jq -r '.[].name'",
                              "awk '{print $2}'",
                              "sed -e 's/foo/bar/g'",
                              "xargs -n1 -P4 echo",
                              "cut -d: -f1",
                              "tr '[:upper:]' '[:lower:]'",
                              "tee /tmp/out.txt",
                              "base64 -d",
                              "column -t"};
        return g_.pick(stages);
    }
    // stages counts the pipe stages after the first command; line() passes 2 to 6.
    std::string pipeline(std::size_t stages) {
        std::string out = command();
        for (std::size_t i = 0; i < stages; ++i) out += " | " + stage();
        return out;
    }
    std::string loop() { return "for f in " + path() + "/*.log; do echo \"$f\"; gzip -9 \"$f\"; done"; }

    // A key where people put them: in a variable, a header, a URL, an option.
    std::string withKey() {
        // The key is drawn before its placement, so its shape and its place are separate draws.
        const std::string key = g_.fakeSecret();
        // Eight placements, each with probability 1/8. Keys have no spaces, so quoted's escaping
        // style leaves them unchanged.
        switch (g_.below(8)) {
        case 0: return "export GITHUB_TOKEN=" + key;
        case 1: return "curl -H \"Authorization: Bearer " + key + "\" " + url();
        case 2: return "git clone https://oauth2:" + key + "@" + host() + "/" + word() + "/" + word() + ".git";
        case 3: return "docker login -u ci -p " + key + " " + host();
        case 4: return "npm config set //registry.npmjs.org/:_authToken=" + key;
        // A one-command environment assignment placed before a random command.
        case 5: return "STRIPE_KEY=" + key + " " + command();
        case 6: return "gh auth login --with-token <<< " + quoted(key);
        default: return "echo " + quoted(key) + " | " + stage();
        }
    }

    // Every helper draws from this one engine, so the order of calls fixes the output for a seed.
    Generator g_;
    // line() returns a key line with odds of 1 in keyOdds_.
    std::size_t keyOdds_;
};

} // namespace mulvo::bench
