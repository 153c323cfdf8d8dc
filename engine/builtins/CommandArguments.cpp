#include <algorithm>
#include <array>
#include <string>
#include <span>
#include <utility>
#include <vector>

#include "engine/Builtins.h"
#include "engine/LastAnswer.h"
#include "engine/ShellWords.h"
#include "engine/builtins/Detect.h"
#include "engine/WordList.h"

namespace mulvo::Builtins {
namespace {

using ShellWords::Command;
using ShellWords::Word;

// What splits a subcommand word into the parts looked up: `create-secret`, `secrets:set`.
bool isPartBreak(char c) { return c == '-' || c == '_' || c == ':' || c == '/' || c == '.'; }

// "pw" only after a hyphen: it is in every $PWD. -p, /p: and -a give passwords by
// letter; "user" names an account command.
constexpr std::array<TextMarker, 11> commandMarkers = {
    TextMarker::key,      TextMarker::secret, TextMarker::token, TextMarker::pass,  TextMarker::cred,  TextMarker::auth,
    TextMarker::variable, TextMarker::dashP,  TextMarker::user,  TextMarker::dashA, TextMarker::slashP};

// Words that run another command after their own options.
constexpr auto wrappers =
    wordList("sudo", "doas", "env", "exec", "nohup", "time", "nice", "xargs", "then", "do", "!", "command");
// Parts of a subcommand that stores what it is given: `secret set`, `create-secret`.
constexpr auto storedNouns =
    wordList("secret", "secrets", "variable", "variables", "var", "vars", "credential", "credentials", "cred", "creds",
             "password", "passwords", "passwd", "token", "key", "apikey", "env");
constexpr auto storingVerbs = wordList("set", "put", "add", "create", "update", "store", "write", "insert");
// Parts of a command that sets an account's password: `add_user`, `change_password`, `user ... /add`.
constexpr auto accountNouns = wordList("user", "users", "password", "passwd", "account");
constexpr auto accountVerbs = wordList("add", "create", "change", "set", "new", "reset", "update");
// Options that give a storing subcommand its value.
constexpr auto valueOptions =
    wordList("value", "body", "data", "secret-string", "secret-value", "string", "text", "plaintext", "literal");
// Options that name a user, so that -p beside them is a password and user:password after them a pair.
constexpr auto userOptions = wordList("user", "username", "login", "proxy-user", "http-user");
constexpr auto pairOptions = wordList("auth", "basic-auth", "credentials", "creds", "user-pass", "userpass");
// Inline passwords written with their scheme: `-passin pass:...`.
constexpr auto passwordSchemes = wordList("pass:", "password:", "pwd:", "pw:");
static_assert(std::all_of(passwordSchemes.begin(), passwordSchemes.end(), [](std::string_view scheme) {
    return scheme.starts_with("pa") || scheme.starts_with("pw");
}));
// Schemes that say the text after them is the value itself, as options that
// take a secret from several sources write it (`--secret literal:...`).
constexpr auto literalSchemes =
    wordList("plain:", "plaintext:", "literal:", "text:", "value:", "raw:", "inline:", "string:");
// Windows-style options that name a user, so that /p: beside them is a password.
constexpr auto slashUserOptions = wordList("u", "user", "username");
// Names a storing subcommand is given beside its secret: their values are no secret.
constexpr auto plainNames = wordList("user", "username", "login", "host", "hostname", "port", "url", "uri", "name",
                                     "id", "region", "email", "account", "database", "db", "endpoint");
// What a file a secret option takes ends with.
constexpr auto fileExtensions =
    wordList("txt", "pem", "key", "json", "yaml", "yml", "toml", "ini", "conf", "cfg", "env", "p12", "pfx", "jks",
             "crt", "cer", "der", "asc", "gpg", "pub", "ppk", "kdbx", "xml", "keystore");

// Unchecked: every range is one the splitter found in this text, or a part of one.
std::string_view at(std::string_view text, TextRange range) { return {text.data() + range.start, range.size()}; }

bool startsWithCaseless(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 0x20) : text[i];
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

// among() for a word in any case: compared in place, as most words differ in length.
template <class Words>
bool amongCaseless(const Words& words, std::string_view word) {
    return words.mayHoldLength(word.size()) && std::any_of(words.begin(), words.end(), [&](std::string_view lower) {
               return lower.size() == word.size() && startsWithCaseless(word, lower);
           });
}

constexpr std::size_t longestExtension = [] {
    std::size_t longest = 0;
    for (const std::string_view extension : fileExtensions) longest = std::max(longest, extension.size());
    return longest;
}();

// Every value is asked: its last dot is looked for only as far back as an extension reaches.
bool isFileName(std::string_view value) {
    const std::string_view tail = value.substr(value.size() - std::min(value.size(), longestExtension + 1));
    const std::size_t dot = tail.rfind('.');
    if (dot == std::string_view::npos || (dot == 0 && tail.size() == value.size())) return false;
    return amongCaseless(fileExtensions, tail.substr(dot + 1));
}

bool isHex(std::string_view value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return isAsciiDigit(static_cast<unsigned char>(c)) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    });
}

// A key's id or fingerprint, as key options take them (gpg --default-key).
bool isKeyId(std::string_view value) {
    if (value.starts_with("0x") || value.starts_with("0X")) return isHex(value.substr(2));
    return (value.size() == 8 || value.size() == 16) && isHex(value);
}

// kebab-case, snake_case or dotted names: what a command calls a thing it stores.
bool isNameLike(std::string_view value) {
    bool separator = false;
    for (char c : value) {
        if (c == '-' || c == '_' || c == '.') {
            separator = true;
        } else if (!isAsciiLower(static_cast<unsigned char>(c)) && !isAsciiDigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return separator;
}

// What stands before a command in notes, logs and build files: a prompt or a
// list mark ("$", "#", "-", ">"), a label ("run:", "script:") or a build
// step's upper-case instruction ("RUN").
bool isLeader(std::string_view word) {
    if (word.empty() || word.size() > 16) return false;
    if (std::none_of(word.begin(), word.end(), [](char c) {
            return isAsciiLetter(static_cast<unsigned char>(c)) || isAsciiDigit(static_cast<unsigned char>(c));
        }))
        return word.find('=') == std::string_view::npos;
    if (word.back() == ':') return true;
    return word.size() >= 2 && std::all_of(word.begin(), word.end(), [](char c) { return isAsciiUpper(c); });
}

// Whether a printf format holds a conversion (%s, %-10b): then the value is
// its argument, else the format is printed as it is.
bool convertsArgument(std::string_view format) {
    for (std::size_t i = format.find('%'); i != std::string_view::npos; i = format.find('%', i + 1)) {
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos) ++j;
        if (j < format.size() && std::string_view("sbqdiouxXcfeEgG").find(format[j]) != std::string_view::npos)
            return true;
        if (j < format.size() && format[j] == '%') i = j;
    }
    return false;
}

// A bare name as settings and variables are written: no brackets of a usage line.
bool isPlainName(std::string_view word) {
    if (word.empty() || !isAsciiLetter(static_cast<unsigned char>(word[0]))) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return isAsciiLetter(static_cast<unsigned char>(c)) || isAsciiDigit(static_cast<unsigned char>(c)) ||
               c == '_' || c == '-' || c == '.';
    });
}

// Ports, port maps and addresses have none.
bool holdsLetter(std::string_view value) {
    return std::any_of(value.begin(), value.end(), [](char c) { return isAsciiLetter(static_cast<unsigned char>(c)); });
}

// Stored password hashes, given where a password could be: they open nothing.
bool isStoredPasswordHash(std::string_view value) {
    // Every value is asked, and most start with none of the forms' first bytes.
    const char first = value.empty() ? '\0' : value[0];
    if (first != '*' && first != 'm' && first != 'S' && first != '{') return false;
    if (value.starts_with("*")) return value.size() == 41 && isHex(value.substr(1));
    if (value.starts_with("md5")) return value.size() == 35 && isHex(value.substr(3));
    return value.starts_with("SCRAM-") || value.starts_with("{SSHA}") || value.starts_with("{SHA}");
}

// A value chosen as a password: no path, address or version, and letters with
// digits or symbols of at least three kinds, so that a port, a profile or a
// project name given to the same option is not one.
bool passwordShaped(std::string_view value) {
    if (value.size() < 8 || value.find_first_of("/ \t") != std::string_view::npos ||
        value.find("://") != std::string_view::npos)
        return false;
    bool lower = false, upper = false, digit = false, symbol = false;
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        lower = lower || isAsciiLower(u);
        upper = upper || isAsciiUpper(u);
        digit = digit || isAsciiDigit(u);
        symbol = symbol || (u >= 0x80 || std::string_view("!#$%&*+=?^~@").find(c) != std::string_view::npos);
    }
    if (!(lower || upper) || lower + upper + digit + symbol < 3) return false;
    // an address (name@host.lan), and a name with a version (Python3.11, node-v20.1)
    const std::size_t at = value.find('@');
    if (at != std::string_view::npos && value.find('.', at) != std::string_view::npos &&
        std::all_of(value.begin(), value.end(), [](char c) {
            return isAsciiLetter(static_cast<unsigned char>(c)) || isAsciiDigit(static_cast<unsigned char>(c)) ||
                   c == '.' || c == '-' || c == '_' || c == '+' || c == '@';
        }))
        return false;
    const std::size_t dot = value.rfind('.');
    return !(dot != std::string_view::npos && dot + 1 < value.size() && !symbol &&
             isAsciiDigit(static_cast<unsigned char>(value[dot + 1])));
}

bool isSecretValue(std::string_view value, std::string_view name, bool quoted, std::string_view kind) {
    if (!isValue(value, name, quoted, true, kind) || isFileName(value) || isStoredPasswordHash(value)) return false;
    if (kind == "API key" && isKeyId(value)) return false;
    return !value.starts_with("-");
}

// Whether a name holds one of the words secretWord knows, in either case:
// most words hold none, and this test is cheaper than splitting them.
template <class Words>
bool holdsAnyOf(std::string_view name, const Words& parts) {
    char buffer[96];
    if (name.size() > sizeof buffer) return true;
    for (std::size_t i = 0; i < name.size(); ++i)
        buffer[i] = static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 0x20 : name[i]);
    const std::string_view lower(buffer, name.size());
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view part) { return lower.find(part) != std::string_view::npos; });
}

constexpr auto secretParts = wordList("key", "secret", "token", "pass", "pw", "cred", "auth");
// A word that holds a password part needs no search: it may name a secret.
static_assert(std::find(secretParts.begin(), secretParts.end(), std::string_view("pass")) != secretParts.end() &&
              std::find(secretParts.begin(), secretParts.end(), std::string_view("pw")) != secretParts.end());

bool mayNameSecret(std::string_view name) { return holdsAnyOf(name, secretParts); }

// The first "pw" or "pass" at or after `from` in the lower-cased text, or an
// empty range at its end: every word secretWord takes for a password holds one.
TextRange passwordPart(std::string_view lower, std::size_t from) {
    for (std::size_t i = lower.find('p', from); i != std::string_view::npos; i = lower.find('p', i + 1)) {
        if (lower.substr(i + 1, 1) == "w") return {i, i + 2};
        if (lower.substr(i + 1, 3) == "ass") return {i, i + 4};
    }
    return {lower.size(), lower.size()};
}

// What a name says: whether it may name a secret at all, and which one it names.
struct NameFacts {
    bool maySecret = false;
    std::optional<std::string> kind;
};

NameFacts nameFacts(std::string_view name) {
    const bool maySecret = mayNameSecret(name);
    return {maySecret, maySecret ? secretWord(name) : std::nullopt};
}

std::optional<std::string> secretName(std::string_view name) { return nameFacts(name).kind; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    return out;
}

// One option: its name (without hyphens) and where its value is, if it has one.
struct Option {
    std::string_view name;
    bool attached = false; // --name=value
    TextRange value;       // the attached value, or the next word's
    bool quoted = false;
    bool hasValue = false;
    std::size_t consumed = 0; // further words taken
};

// A range without one pair of matching quotes around it.
TextRange unquoted(std::string_view text, TextRange range, bool& quoted) {
    quoted = false;
    if (range.size() >= 2) {
        const char first = text[range.start];
        if ((first == '"' || first == '\'') && text[range.end - 1] == first) {
            quoted = true;
            return {range.start + 1, range.end - 1};
        }
    }
    return range;
}

class Reader {
public:
    Reader(std::string_view text, std::string_view lower, Found& found) : text_(text), lower_(lower), found_(found) {}

    void read(const std::vector<Command>& commands) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const Command& command = commands[i];
            readCommand(command);
            if (command.pipesOn && i + 1 < commands.size()) readPipedValue(command, commands[i + 1]);
        }
    }

private:
    std::string_view word(const Word& w) const { return at(text_, w.value); }
    std::string_view raw(const Word& w) const { return at(text_, w.raw); }
    // An option, bare or quoted whole ('-pSecret', "--password=x y" is no option):
    // read in the word's value, which is its raw text unless it is quoted whole.
    bool isOptionWord(const Word& w) const {
        const std::string_view o = word(w);
        return o.size() > 1 && o[0] == '-' && (!w.quoted || o.find_first_of(" \t") == std::string_view::npos);
    }

    // What an option's name says, asked again and again of the same name in a repeated text.
    struct OptionFacts {
        NameFacts name;
        bool userOrPair = false; // it names a user, or a user:password pair
    };
    const OptionFacts& optionFacts(std::string_view name) {
        return optionFacts_.get(std::tuple{name}, [&] {
            return OptionFacts{nameFacts(name), amongCaseless(userOptions, name) || amongCaseless(pairOptions, name)};
        });
    }

    void add(std::string_view kind, std::string_view id, TextRange range) {
        if (const std::optional<TextRange> checked = utf8Range(range.start, range.end, text_))
            found_.add(kind, id, *checked, 2);
    }

    std::size_t programIndex(std::span<const Word> words) const {
        std::size_t i = 0;
        while (i < words.size()) {
            const std::string_view w = raw(words[i]);
            const bool assignment = w.find('=') != std::string_view::npos && !isOptionWord(words[i]);
            if (assignment || (i > 0 && isOptionWord(words[i]) && among(wrappers, raw(words[0]))) ||
                among(wrappers, w) || (i + 1 < words.size() && !words[i].quoted && isLeader(w))) {
                ++i;
            } else {
                break;
            }
        }
        return i;
    }

    // Whether a word holds "pw" or "pass", and so may name a password. Every
    // plain word is asked, and most hold neither: the first part at or after a
    // word is kept for the words up to it, so the line is searched once.
    bool mayNamePassword(TextRange range) {
        if (range.start < partSearchedFrom_ || range.start > part_.start) {
            partSearchedFrom_ = range.start;
            part_ = passwordPart(lower_, range.start);
        }
        // The first part from the word's start lies within it if any does: a later
        // one would start inside the first, whose bytes after its 'p' are no 'p'.
        return !part_.empty() && part_.end <= range.end;
    }

    std::optional<Option> option(std::span<const Word> words, std::size_t i) const {
        const Word& w = words[i];
        if (!isOptionWord(w) || (w.mixed && raw(w).find('=') == std::string_view::npos)) return std::nullopt;
        const TextRange range = w.value;
        std::string_view body = at(text_, range);
        const std::size_t hyphens = body.starts_with("--") ? 2 : 1;
        body.remove_prefix(hyphens);
        if (body.empty() || !isAsciiLetter(static_cast<unsigned char>(body[0]))) return std::nullopt;
        Option o;
        const std::size_t equals = body.find('=');
        o.name = body.substr(0, equals);
        for (char c : o.name)
            if (!(isAsciiLetter(static_cast<unsigned char>(c)) || isAsciiDigit(static_cast<unsigned char>(c)) ||
                  c == '-' || c == '_' || c == '.'))
                return std::nullopt;
        if (equals != std::string_view::npos) {
            const std::size_t start = range.start + hyphens + equals + 1;
            o.attached = true;
            o.hasValue = start < range.end;
            o.value = unquoted(text_, {start, range.end}, o.quoted);
        } else if (i + 1 < words.size() && !words[i + 1].redirect &&
                   (words[i + 1].quoted || !isOptionWord(words[i + 1])) && !words[i + 1].mixed) {
            o.hasValue = true;
            o.value = words[i + 1].value;
            o.quoted = words[i + 1].quoted;
            o.consumed = 1;
        }
        return o;
    }

    bool givesShortPassword(std::span<const Word> words) const {
        return std::any_of(words.begin(), words.end(), [&](const Word& w) {
            const std::string_view r = raw(w);
            return r.size() >= 2 && r[0] == '-' && (r[1] == 'p' || r[1] == 'P');
        });
    }

    bool userContext(std::span<const Word> words) const {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string_view w = raw(words[i]);
            if (w == "-u" || w == "-U" || (w.starts_with("-u") && w.size() > 2 && isAsciiLetter(w[2]))) return true;
            if (const std::optional<Option> o = option(words, i);
                o && w.starts_with("--") && amongCaseless(userOptions, o->name))
                return true;
        }
        return false;
    }

    // The words of a storing subcommand (`secret set`, `create-secret`) among
    // the first few after the program: the index of the last of them, or 0.
    // The program's own name gives the noun only (`secret-tool store`).
    std::size_t storingSubcommand(std::span<const Word> words, std::size_t program) const {
        const auto found = subcommand(words, program, storedNouns, storingVerbs);
        return found ? found->second : 0;
    }

    // A command that sets an account's password: the index of its noun.
    // A tool named for passwords (htpasswd) is one by itself.
    std::optional<std::size_t> accountCommand(std::span<const Word> words, std::size_t program) const {
        if (holdsAnyOf(raw(words[program]), std::array<std::string_view, 1>{"passwd"})) return program;
        const auto found = subcommand(words, program, accountNouns, accountVerbs);
        if (!found) return std::nullopt;
        return found->first;
    }

    // A noun and a verb among the program and the few words after it, as in
    // `secret set`, `create-secret` or `add_user`: the indices of the noun and
    // of the word that completes the pair.
    template <class Nouns, class Verbs>
    std::optional<std::pair<std::size_t, std::size_t>> subcommand(std::span<const Word> words, std::size_t program,
                                                                  const Nouns& nouns, const Verbs& verbs) const {
        std::optional<std::size_t> noun;
        bool verb = false;
        const std::size_t last = std::min(words.size(), program + 6);
        for (std::size_t i = program; i < last; ++i) {
            if (isOptionWord(words[i])) continue;
            const std::string_view w = raw(words[i]);
            std::size_t from = 0;
            while (from <= w.size()) {
                // A byte at a time: find_first_of asks memchr about each byte.
                std::size_t stop = from;
                while (stop < w.size() && !isPartBreak(w[stop])) ++stop;
                const std::string_view part = w.substr(from, stop - from);
                if (!noun && amongCaseless(nouns, part)) noun = i;
                verb = verb || (i > program && amongCaseless(verbs, part));
                from = stop + 1;
            }
            if (noun && verb) return std::pair{*noun, i};
        }
        return std::nullopt;
    }

    // The last plain word after an account command's noun, when a user comes before it.
    void readAccountPassword(std::span<const Word> words, std::size_t noun) {
        std::size_t positionals = 0;
        const Word* last = nullptr;
        for (std::size_t i = noun + 1; i < words.size(); ++i) {
            const Word& w = words[i];
            if (w.redirect || w.mixed || isOptionWord(w) || word(w).starts_with("/")) continue;
            if (i > 0 && isOptionWord(words[i - 1]) && !w.quoted && i - 1 > noun) {
                // an option's value (-f file) is no positional word
                const std::string_view o = word(words[i - 1]);
                if (o.size() == 2 && !passwordShaped(word(w))) continue;
            }
            ++positionals;
            last = &w;
        }
        if (positionals >= 2 && passwordShaped(word(*last)) && isSecretValue(word(*last), "", last->quoted, "Password"))
            add("Password", "mulvo.command", last->value);
    }

    // Whether the word is given as a here-string (`<<< value`).
    bool hereString(const Word& w) const {
        std::size_t i = w.raw.start;
        while (i > 0 && (text_[i - 1] == ' ' || text_[i - 1] == '\t')) --i;
        return i >= 3 && text_.substr(i - 3, 3) == "<<<";
    }

    void readCommand(const Command& command) {
        const std::span<const Word> words = command.words;
        const std::size_t program = programIndex(words);
        if (program >= words.size()) return;
        const std::size_t storing = storingSubcommand(words, program);
        const bool user = givesShortPassword(words) && userContext(words);
        if (const std::optional<std::size_t> account = accountCommand(words, program))
            readAccountPassword(words, *account);
        std::size_t positionals = 0;      // after a storing subcommand
        std::optional<std::size_t> after; // a positional named a secret: the next one is its value
        for (std::size_t i = program + 1; i < words.size(); ++i) {
            const Word& w = words[i];
            if (w.redirect) {
                if (hereString(w) && !w.mixed && isSecretValue(word(w), "", w.quoted, "Password") &&
                    (storing || takesSecretOnInput(command)))
                    add("Secret", "mulvo.command", w.value);
                continue;
            }
            if (isOptionWord(w)) {
                after.reset();
                i += readOption(words, i, storing != 0, user);
                continue;
            }
            if (w.mixed) {
                after.reset();
                continue;
            }
            const std::string_view value = word(w);
            if (readSchemeValue(w.value, false) || readSlashOption(words, w)) continue;
            if (storing && i > storing) {
                ++positionals;
                if (readStoredPair(w.value)) continue;
                if (positionals == 2 && isSecretValue(value, "", w.quoted, "Password") && !isNameLike(value))
                    add("Secret", "mulvo.command", w.value);
                continue;
            }
            if (after) {
                if (isSecretValue(value, "", w.quoted, "Password") && !isNameLike(value))
                    add("Password", "mulvo.command", w.value);
                after.reset();
                continue;
            }
            // A bare secret name before its value: `setx DB_PASSWORD ...`, `config set requirepass ...`.
            // It holds a password part, one of secretParts: secretWord answers for secretName.
            if (!w.quoted && mayNamePassword(w.value) && isPlainName(value)) {
                const std::optional<std::string>& kind =
                    wordKinds_.get(std::tuple{value}, [&] { return secretWord(value); });
                if (kind && *kind == "Password") after = i;
            }
        }
    }

    // -pSecret: a single-dash word is a glued password beside a user, or
    // password-shaped, when it is not itself a secret option's name.
    bool readGluedPassword(const Word& word, bool user) {
        const TextRange range = word.value;
        const std::string_view w = at(text_, range);
        // -Pname=value sets a property; "=" further into a password is part of it.
        if (w.size() < 3 || w[0] != '-' || (w[1] != 'p' && w[1] != 'P') ||
            (w.find('=') != std::string_view::npos && isAsciiLetter(static_cast<unsigned char>(w[2]))) ||
            (word.mixed && !word.quoted))
            return false;
        const TextRange glued{range.start + 2, range.end};
        const std::string_view value = at(text_, glued);
        if (!(user || passwordShaped(value)) || secretName(w.substr(1)) || secretName(value)) return false;
        if (isSecretValue(value, "", false, "Password") && !isNameLike(value)) add("Password", "mulvo.command", glued);
        return true;
    }

    // Returns the number of further words the option took.
    std::size_t readOption(std::span<const Word> words, std::size_t i, bool storing, bool user) {
        const TextRange range = words[i].value;
        const std::string_view w = at(text_, range);
        if (readGluedPassword(words[i], user)) return 0;
        const std::optional<Option> o = option(words, i);
        if (!o) return 0;
        const bool longForm = w.starts_with("--");
        // Short options: -p beside a user is a password, given apart or glued;
        // so is a password-shaped value of the letters tools give a password
        // (-p, -P, -a for auth, -w for a bind, -N for a new passphrase, -k).
        if (!longForm && o->name.size() == 1) {
            const std::string_view value = at(text_, o->value);
            const bool shaped =
                std::string_view("pPawNk").find(o->name[0]) != std::string_view::npos && passwordShaped(value);
            if (((user && (o->name == "p" || o->name == "P") && holdsLetter(value)) || shaped) && o->hasValue &&
                !o->attached && isSecretValue(value, "", o->quoted, "Password") && !isNameLike(value))
                add("Password", "mulvo.command", o->value);
            if ((o->name == "u" || o->name == "U") && o->hasValue) readPair(o->value);
            return o->consumed;
        }
        if (!o->hasValue) return o->consumed;
        const std::string_view value = at(text_, o->value);
        const OptionFacts& facts = optionFacts(o->name);
        if (readSchemeValue(o->value, facts.name.maySecret)) return o->consumed;
        if (facts.userOrPair) {
            if (readPair(o->value)) return o->consumed;
        }
        if (storing && amongCaseless(valueOptions, o->name)) {
            if (isSecretValue(value, lowered(o->name), o->quoted, "Password")) add("Secret", "mulvo.command", o->value);
            return o->consumed;
        }
        if (storing && readStoredPair(o->value)) return o->consumed;
        const std::optional<std::string>& kind = facts.name.kind;
        if (kind && isSecretValue(value, o->name, o->quoted, *kind)) {
            add(*kind, "mulvo.flag", o->value);
        }
        // A value that is not the option's own (a boolean flag before a
        // positional word) is read again as a word.
        return kind ? o->consumed : 0;
    }

    // user:password (or user%password) after an option that names a user.
    bool readPair(TextRange range) {
        const std::string_view value = at(text_, range);
        const std::size_t colon = value.find_first_of(":%,");
        if (colon == std::string_view::npos || colon == 0 || colon > 64) return false;
        const std::string_view user = value.substr(0, colon);
        if (user.find_first_of("/@") != std::string_view::npos) return false;
        const TextRange password{range.start + colon + 1, range.end};
        const std::string_view secret = at(text_, password);
        if (secret == user || !isSecretValue(secret, user, false, "Password")) return true;
        add("Password", "mulvo.command", password);
        return true;
    }

    // pass:..., and literal:... given to an option named for a secret.
    bool readSchemeValue(TextRange range, bool secretOption) {
        // Every word of a command is asked: most start with no password scheme's
        // "pa" or "pw", which this test, kept apart from the reading, tells without a call.
        if (!secretOption && (range.size() < 2 || lower_[range.start] != 'p' ||
                              (lower_[range.start + 1] != 'a' && lower_[range.start + 1] != 'w')))
            return false;
        return readScheme(range, secretOption);
    }

    bool readScheme(TextRange range, bool secretOption) {
        const std::string_view value = at(text_, range);
        if (value.find(':') == std::string_view::npos) return false;
        const auto read = [&](std::string_view scheme) {
            if (value.size() <= scheme.size() || !startsWithCaseless(value, scheme)) return false;
            const TextRange password{range.start + scheme.size(), range.end};
            if (isSecretValue(at(text_, password), "", false, "Password")) add("Password", "mulvo.command", password);
            return true;
        };
        return std::any_of(passwordSchemes.begin(), passwordSchemes.end(), read) ||
               (secretOption && std::any_of(literalSchemes.begin(), literalSchemes.end(), read));
    }

    // The name of a Windows-style option (/password:value), lower-cased, and where its value starts.
    std::optional<std::pair<std::string, std::size_t>> slashOption(std::string_view value) const {
        if (value.size() < 4 || value[0] != '/') return std::nullopt;
        const std::size_t colon = value.find(':');
        if (colon == std::string_view::npos || colon < 2 || colon > 24 || colon + 1 >= value.size())
            return std::nullopt;
        for (std::size_t i = 1; i < colon; ++i)
            if (!isAsciiLetter(static_cast<unsigned char>(value[i])) && value[i] != '-' && value[i] != '_')
                return std::nullopt;
        return std::pair{lowered(value.substr(1, colon - 1)), colon + 1};
    }

    // /password:value, /p:value beside /u:user.
    bool readSlashOption(std::span<const Word> words, const Word& w) {
        const std::optional<std::pair<std::string, std::size_t>> o = slashOption(word(w));
        if (!o) return false;
        const auto& [name, offset] = *o;
        const bool beside = name == "p" && std::any_of(words.begin(), words.end(), [&](const Word& other) {
                                const auto user = slashOption(word(other));
                                return user && among(slashUserOptions, std::string_view(user->first));
                            });
        const std::optional<std::string> kind = beside ? std::optional<std::string>("Password") : secretName(name);
        if (!kind) return false;
        const TextRange range{w.value.start + offset, w.value.end};
        if (isSecretValue(at(text_, range), name, w.quoted, *kind)) add(*kind, "mulvo.flag", range);
        return true;
    }

    // NAME=VALUE given to a storing subcommand: stored as a secret whatever its name.
    bool readStoredPair(TextRange range) {
        const std::string_view pair = at(text_, range);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) return false;
        const std::string_view name = pair.substr(0, equals);
        // Named secrets are the assignments' to find.
        if (secretName(name)) return true;
        const std::vector<std::string> words = splitName(name);
        for (const std::string& part : words)
            if (among(plainNames, std::string_view(part))) return true;
        bool quoted = false;
        const TextRange value = unquoted(text_, {range.start + equals + 1, range.end}, quoted);
        const std::string_view secret = at(text_, value);
        if (!value.empty() && isSecretValue(secret, name, quoted, "Secret") && !isNameLike(secret))
            add("Secret", "mulvo.command", value);
        return true;
    }

    // A command that reads a secret from its input: a storing subcommand, or
    // one told to read its password there (--password-stdin).
    bool takesSecretOnInput(const Command& command) const {
        const std::size_t program = programIndex(command.words);
        if (program >= command.words.size()) return false;
        if (storingSubcommand(command.words, program)) return true;
        for (const Word& w : command.words) {
            if (!isOptionWord(w)) continue;
            const std::vector<std::string> words = splitName(raw(w));
            const bool stdin = std::find(words.begin(), words.end(), "stdin") != words.end();
            if (stdin && std::any_of(words.begin(), words.end(), [](const std::string& part) {
                    return part != "stdin" && secretName(part).has_value();
                }))
                return true;
        }
        return false;
    }

    // A value echoed into a command that reads a secret from its input. Most
    // piped commands echo nothing, and the reader's test is the dearer one.
    void readPipedValue(const Command& command, const Command& next) {
        const std::span<const Word> words = command.words;
        const std::size_t program = programIndex(words);
        if (program >= words.size()) return;
        const std::string_view name = raw(words[program]);
        if ((name != "echo" && name != "printf") || !takesSecretOnInput(next)) return;
        bool format = name == "printf";
        for (std::size_t i = program + 1; i < words.size(); ++i) {
            const Word& w = words[i];
            if (w.redirect || w.mixed) return;
            if (isOptionWord(w)) continue;
            const std::string_view value = word(w);
            if (std::exchange(format, false) && convertsArgument(value)) continue;
            if (isSecretValue(value, "", w.quoted, "Password")) add("Secret", "mulvo.command", w.value);
            return;
        }
    }

    std::string_view text_;
    std::string_view lower_; // the text with its ASCII letters lower-cased
    Found& found_;
    // The last answers for option names and bare words, apart: in a line of both they take turns.
    LastAnswer<OptionFacts, std::string> optionFacts_;
    LastAnswer<std::optional<std::string>, std::string> wordKinds_;
    // The first password part at or after partSearchedFrom_; nothing searched yet.
    std::size_t partSearchedFrom_ = std::string_view::npos;
    TextRange part_;
};

// Where the logical line holding `at` starts: lines joined by a backslash are one.
std::size_t logicalLineStart(std::string_view text, const Lower& lower, std::size_t at) {
    std::size_t start = lower.line(at).start;
    while (start >= 2 && text[start - 1] == '\n') {
        const std::size_t end = start - 1 - (start >= 3 && text[start - 2] == '\r' ? 1 : 0);
        if (end == 0 || text[end - 1] != '\\') break;
        start = lower.line(end - 1).start;
    }
    return start;
}

// Whether the marker at `at` is part of a variable's name ($PWD, ${API_KEY}):
// a reference says nothing about the command.
bool inVariable(std::string_view text, std::size_t at) {
    std::size_t i = at;
    while (i > 0 && at - i < 64) {
        const auto c = static_cast<unsigned char>(text[i - 1]);
        if (c == '$') return true;
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '{')) return false;
        --i;
    }
    return false;
}

} // namespace

void commandArguments(std::string_view text, const Lower& lower, Found& found) {
    // -p beside -u, or user:password after it, has no marker of its own.
    const bool user = lower.mayHoldAny(markerBits(std::array{TextMarker::userOption}));
    if (!user && !lower.mayHoldAny(markerBits(commandMarkers))) return;
    std::array<TextMarker, commandMarkers.size() + 1> markers{};
    std::copy(commandMarkers.begin(), commandMarkers.end(), markers.begin());
    markers.back() = user ? TextMarker::userOption : commandMarkers.front();
    std::vector<std::size_t> hits;
    for (TextMarker marker : markers) {
        // One hit per line is enough.
        for (std::optional<std::size_t> k = lower.find(marker, 0); k;) {
            if (!inVariable(text, *k)) {
                hits.push_back(*k);
                k = lower.find(marker, lower.line(*k).end);
            } else {
                k = lower.find(marker, *k + 1);
            }
        }
    }
    std::sort(hits.begin(), hits.end());
    Reader reader(text, lower.bytes(), found);
    // Kept per thread, its room with it: a scan never runs inside another's
    // command reading, and a long line of many commands would take fresh memory
    // at every scan.
    thread_local ShellWords::Line line;
    std::size_t done = 0;
    for (std::size_t hit : hits) {
        if (hit < done) continue;
        const std::size_t start = logicalLineStart(text, lower, hit);
        if (start < done) continue;
        ShellWords::split(text, start, line);
        reader.read(line.commands);
        done = std::max(line.end, hit + 1);
    }
}

} // namespace mulvo::Builtins
