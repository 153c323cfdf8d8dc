#include "engine/ShellWords.h"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/ByteRuns.h"

namespace mulvo::ShellWords {
namespace {

// Bytes that end a word outside quotes. A backtick ends it too: in notes and
// chat it marks code, and what it substitutes is no literal anyway. A table:
// a long line's words are read a run of bytes at a time.
constexpr std::array<bool, 256> wordEnds = byteTable(" \t\r\n;&|()<>`");

bool endsWord(char c) { return wordEnds[static_cast<unsigned char>(c)]; }

// Bytes that end a run of plain bytes: a word's end, or one that changes how
// the rest of the word reads (quotes, a backslash, '$').
constexpr std::array<bool, 256> runEnds = byteTable("'\"\\$", wordEnds);

// The bytes of runEnds are those up to ')' and six above it. Inline in the
// splitter, which asks it at every word.
inline std::size_t plainRunEnd(std::string_view text, std::size_t from) {
    return firstStopOfFew<')', ';', '<', '>', '\\', '`', '|'>(runEnds, text, from);
}

// What a byte does where a word may start: one lookup, as a line of thousands
// of words meets a blank and a word's first byte for each.
enum class Role : std::uint8_t { word, blank, lineEnd, redirect, separator, backslash };

constexpr std::array<Role, 256> roles = [] {
    std::array<Role, 256> table{};
    const auto set = [&](std::string_view bytes, Role role) {
        for (const char c : bytes) table[static_cast<unsigned char>(c)] = role;
    };
    set(" \t\r", Role::blank);
    set("\n", Role::lineEnd);
    set("<>", Role::redirect);
    set("|;&()`", Role::separator);
    set("\\", Role::backslash);
    return table;
}();

// Where the backslash and line end at `at` end, if they join two lines.
std::size_t joinedLineEnd(std::string_view text, std::size_t at) {
    if (text[at] != '\\' || at + 1 >= text.size()) return 0;
    if (text[at + 1] == '\n') return at + 2;
    if (text[at + 1] == '\r' && at + 2 < text.size() && text[at + 2] == '\n') return at + 3;
    return 0;
}

} // namespace

std::size_t runEnd(std::string_view text, std::size_t from) { return plainRunEnd(text, from); }

namespace {

class Splitter {
public:
    Splitter(std::string_view text, std::size_t from) : text_(text), at_(from) {}

    void run(Line& line) {
        line.words.clear();
        line.commands.clear();
        line.starts.clear();
        const auto startCommand = [&] {
            line.commands.emplace_back();
            line.starts.push_back(line.words.size());
        };
        const auto commandHasWords = [&] { return line.words.size() > line.starts.back(); };
        startCommand();
        bool redirectNext = false;
        bool lineEnded = false;
        while (!lineEnded && at_ < text_.size()) {
            const char c = text_[at_];
            switch (roles[static_cast<unsigned char>(c)]) {
            case Role::blank: ++at_; break;
            case Role::lineEnd:
                ++at_;
                lineEnded = true;
                break;
            case Role::redirect:
                while (at_ < text_.size() && (text_[at_] == '<' || text_[at_] == '>' || text_[at_] == '&')) ++at_;
                redirectNext = true;
                break;
            case Role::separator: {
                const bool pipe = c == '|' && (at_ + 1 >= text_.size() || text_[at_ + 1] != '|');
                ++at_;
                if (at_ < text_.size() && (text_[at_] == '|' || text_[at_] == '&') && text_[at_] == c) ++at_;
                if (commandHasWords()) {
                    line.commands.back().pipesOn = pipe;
                    startCommand();
                }
                redirectNext = false;
                break;
            }
            case Role::backslash:
                if (const std::size_t joined = joinedLineEnd(text_, at_)) {
                    at_ = joined;
                    break;
                }
                [[fallthrough]];
            case Role::word:
                // Read in place: a line of thousands of words copies none.
                readWord(line.words.emplace_back());
                line.words.back().redirect = std::exchange(redirectNext, false);
                // The blank after a word, most often one space, without a turn of the loop.
                if (at_ < text_.size() && text_[at_] == ' ') ++at_;
                break;
            }
        }
        if (!commandHasWords()) {
            line.commands.pop_back();
            line.starts.pop_back();
        }
        // The words stop moving here.
        const std::span<const Word> words(line.words);
        for (std::size_t i = 0; i < line.commands.size(); ++i) {
            const std::size_t next = i + 1 < line.starts.size() ? line.starts[i + 1] : words.size();
            line.commands[i].words = words.subspan(line.starts[i], next - line.starts[i]);
        }
        line.end = at_;
    }

private:
    void readWord(Word& word) {
        word.raw.start = at_;
        std::size_t quotes = 0;
        bool other = false; // anything outside quotes
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Most words are one run of plain bytes: asked first, in one lookup.
            // A variable's '$' starts one too.
            if (!runEnds[static_cast<unsigned char>(c)] || (c == '$' && !opensSubstitution())) {
                other = true;
                at_ = plainRunEnd(text_, at_ + 1);
                continue;
            }
            if (endsWord(c)) break;
            if (c == '\'' || c == '"') {
                const std::size_t close = closingQuote(c);
                if (close == std::string_view::npos) { // unclosed: the rest of the line, as written
                    word.mixed = true;
                    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
                    break;
                }
                ++quotes;
                word.value = {at_ + 1, close};
                at_ = close + 1;
            } else if (c == '\\') {
                if (joinedLineEnd(text_, at_)) break;
                word.mixed = true;
                at_ = std::min(at_ + 2, text_.size());
            } else { // '$('
                word.mixed = true;
                skipSubstitution();
            }
        }
        word.raw.end = at_;
        if (quotes == 1 && !other && !word.mixed) {
            word.quoted = true;
        } else {
            word.mixed = word.mixed || quotes > 0;
            word.value = word.raw;
        }
    }

    bool opensSubstitution() const { return at_ + 1 < text_.size() && text_[at_ + 1] == '('; }

    std::size_t closingQuote(char quote) const {
        for (std::size_t i = at_ + 1; i < text_.size(); ++i) {
            if (text_[i] == '\n') return std::string_view::npos;
            if (quote == '"' && text_[i] == '\\') {
                ++i;
                continue;
            }
            if (text_[i] == quote) return i;
        }
        return std::string_view::npos;
    }

    void skipSubstitution() {
        int depth = 0;
        while (at_ < text_.size() && text_[at_] != '\n') {
            if (text_[at_] == '(') ++depth;
            if (text_[at_] == ')' && --depth == 0) {
                ++at_;
                return;
            }
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_;
};

} // namespace

Line split(std::string_view text, std::size_t from) {
    Line line;
    split(text, from, line);
    return line;
}

void split(std::string_view text, std::size_t from, Line& line) { Splitter(text, from).run(line); }

} // namespace mulvo::ShellWords
