#include "engine/RequiredLiteral.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace mulvo {

namespace {

// Beyond these an alternative set is dropped rather than grown.
constexpr std::size_t maxTexts = 32;
constexpr std::size_t maxTextBytes = 64;
constexpr std::size_t maxClassLetters = 8;
// A rule's words, each in a form or two, begin its matches: more may be told apart.
constexpr std::size_t maxStartTexts = 1024;

using Texts = std::vector<std::string>;
using Count = std::optional<std::size_t>; // absent: unbounded
constexpr std::size_t many = SIZE_MAX;    // a repeat without an upper bound

using Items = std::vector<std::string>; // regexes of one-character items

// What may come before some place in a match.
struct Lead {
    Count most = 0; // characters
    Items items;    // what takes each of them
};

// How every match of a part begins (ASCII folded): it is one of `done`, or it
// begins with one of `open`.
struct Starts {
    Texts done;
    Texts open;
};

// What one part of a regex can match.
struct Shape {
    Count most = 0;             // characters
    std::optional<Texts> exact; // every text it can match (ASCII folded), when few
    std::optional<RequiredLiteral> required;
    bool bare = false;            // a comment or option setting: nothing a quantifier may follow
    Items items;                  // the one-character items that take its characters
    std::optional<Starts> starts; // when known
};

Count plus(Count a, Count b) { return a && b ? Count(*a + *b) : std::nullopt; }

Items joinedItems(Items first, const Items& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A lead, then what a part has ahead of its literal.
Lead plus(const Lead& first, const RequiredLiteral& inner) {
    return {plus(first.most, inner.lead), joinedItems(first.items, inner.before)};
}

std::size_t shortest(const Texts& texts) {
    std::size_t least = maxTextBytes + 1;
    for (const std::string& text : texts) least = std::min(least, text.size());
    return least;
}

bool usable(const Texts& texts) { return !texts.empty() && shortest(texts) > 0; }

void sortUnique(Texts& texts) {
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

std::optional<Texts> joined(const Texts& first, const Texts& second) {
    if (first.size() * second.size() > maxTexts) return std::nullopt;
    Texts out;
    for (const std::string& a : first) {
        for (const std::string& b : second) {
            if (a.size() + b.size() > maxTextBytes) return std::nullopt;
            out.push_back(a + b);
        }
    }
    sortUnique(out);
    return out;
}

Texts united(Texts first, const Texts& second) {
    first.insert(first.end(), second.begin(), second.end());
    sortUnique(first);
    return first;
}

Texts allOf(const Starts& starts) { return united(starts.done, starts.open); }

// How a match of a part, then a match of the next, begins. A text grown past
// the bound is cut there: it still begins every match that began with it.
std::optional<Starts> then(const Starts& first, const Starts& next) {
    if (first.done.size() * (next.done.size() + next.open.size()) + first.open.size() > maxStartTexts)
        return std::nullopt;
    Starts out{{}, first.open};
    for (const std::string& a : first.done) {
        for (const Texts* texts : {&next.done, &next.open}) {
            for (const std::string& b : *texts) {
                std::string text = a + b;
                const bool cut = text.size() > maxTextBytes;
                if (cut) text.resize(maxTextBytes); // may split a character: still a byte prefix
                (texts == &next.done && !cut ? out.done : out.open).push_back(std::move(text));
            }
        }
    }
    sortUnique(out.done);
    sortUnique(out.open);
    return out;
}

// A match that goes on with what is not known begins with what began it.
Starts goingOn(const Starts& starts) { return {{}, allOf(starts)}; }

double rarity(const Texts& texts) {
    double least = 2.0 * maxTextBytes;
    for (const std::string& text : texts) {
        double points = 0;
        for (const char c : text) points += (c >= 'a' && c <= 'z') ? 1 : 2;
        least = std::min(least, points);
    }
    return least - std::log2(static_cast<double>(texts.size()));
}

// Texts worth looking for before the others; then a bounded lead before none;
// then the rarer; then the nearer.
void keepBetter(std::optional<RequiredLiteral>& best, const Texts& texts, const Lead& lead, TextsCheck accept) {
    if (!usable(texts)) return;
    const double points = rarity(texts);
    if (best) {
        const auto rank = [](double seldom, const Count& most) {
            return std::tuple(seldom >= usefulRarity, most.has_value(), seldom);
        };
        const auto mine = rank(points, lead.most);
        const auto theirs = rank(best->rarity, best->lead);
        if (mine < theirs) return;
        if (mine == theirs && (!lead.most || *lead.most >= *best->lead)) return;
    }
    // The dearest test last: only a set that would win is asked about.
    if (!accept(texts)) return;
    best = RequiredLiteral{texts, lead.most, points, lead.items};
}

constexpr auto anyTexts = [](const Texts&) { return true; };

Shape finished(Shape shape, TextsCheck accept) {
    if (shape.exact) {
        keepBetter(shape.required, *shape.exact, Lead{}, accept);
        shape.starts = Starts{*shape.exact, {}};
    }
    return shape;
}

Shape anyOne() { return Shape{1, std::nullopt, std::nullopt, false, {}, std::nullopt}; }
Shape nothing(bool bare = false) {
    return finished(Shape{0, Texts{""}, std::nullopt, bare, {}, std::nullopt}, anyTexts);
}

Shape literal(std::string text, TextsCheck accept = anyTexts) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return finished(Shape{1, Texts{std::move(text)}, std::nullopt, false, {}, std::nullopt}, accept);
}

std::string utf8(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A recursive descent over the regex that gives up (ok_ false) on anything it
// does not model exactly.
class Parser {
public:
    Parser(std::string_view regex, TextsCheck accept) : regex_(regex), accept_(accept) {}

    std::optional<Shape> run() {
        Shape shape = alternation();
        if (!ok_ || i_ != regex_.size()) return std::nullopt;
        return shape;
    }

private:
    Shape fail() {
        ok_ = false;
        return {};
    }
    bool atEnd() const { return i_ >= regex_.size(); }
    char peek() const { return regex_[i_]; }
    bool next(char c) {
        if (atEnd() || peek() != c) return false;
        ++i_;
        return true;
    }

    // Extended mode leaves out white space and comments between items. Its
    // Unicode white space is not modelled: any non-ASCII byte gives up.
    void skipSpace() {
        while (extended_ && !atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++i_;
            } else if (c == '#') {
                while (!atEnd() && std::string_view("\n\r\f\v").find(peek()) == std::string_view::npos) {
                    if (static_cast<unsigned char>(peek()) >= 0x80) ok_ = false;
                    ++i_;
                }
            } else {
                if (static_cast<unsigned char>(c) >= 0x80) ok_ = false;
                return;
            }
        }
    }

    Shape alternation() {
        Shape shape = sequence();
        while (ok_ && next('|')) shape = either(shape, sequence());
        return shape;
    }

    Shape sequence() {
        Shape whole = nothing();
        Lead before;   // ahead of the current item
        Texts run{""}; // the texts of the current run of exact items
        Lead runLead;  // ahead of that run
        // How the items from a place on begin, and what is ahead of that place.
        Starts starts{{""}, {}};
        Lead startsLead;
        bool fromStart = true;
        std::optional<RequiredLiteral> best;
        for (;;) {
            skipSpace();
            if (!ok_ || atEnd() || peek() == '|' || peek() == ')') break;
            const Shape item = quantified();
            if (!ok_) return {};
            if (item.required) keepBetter(best, item.required->texts, plus(before, *item.required), accept_);
            std::optional<Texts> longer;
            if (item.exact) longer = joined(run, *item.exact);
            if (!longer) {
                keepBetter(best, run, runLead, accept_);
                run = item.exact.value_or(Texts{""});
                runLead = before;
            } else {
                run = std::move(*longer);
            }
            if (whole.exact) whole.exact = item.exact ? joined(*whole.exact, *item.exact) : std::nullopt;
            whole.most = plus(whole.most, item.most);
            whole.items = joinedItems(std::move(whole.items), item.items);
            before.most = plus(before.most, item.most);
            before.items = joinedItems(std::move(before.items), item.items);
            if (!item.exact) runLead = before;
            const std::optional<Starts> grown = item.starts ? then(starts, *item.starts) : std::nullopt;
            starts = grown ? *grown : goingOn(starts);
            if (starts.done.empty()) {
                // Every match of the items so far goes on from one of these: on afresh after them.
                keepBetter(best, starts.open, startsLead, accept_);
                if (fromStart) whole.starts = starts;
                fromStart = false;
                starts = Starts{{""}, {}};
                startsLead = before;
            }
        }
        keepBetter(best, run, runLead, accept_);
        keepBetter(best, allOf(starts), startsLead, accept_);
        if (fromStart) whole.starts = starts;
        whole.required = best;
        return finished(std::move(whole), accept_);
    }

    Shape either(const Shape& a, const Shape& b) const {
        Shape out;
        out.most = a.most && b.most ? Count(std::max(*a.most, *b.most)) : std::nullopt;
        out.items = joinedItems(a.items, b.items);
        if (a.exact && b.exact) {
            Texts both = united(*a.exact, *b.exact);
            if (both.size() <= maxTexts) out.exact = std::move(both);
        }
        if (a.starts && b.starts) {
            Starts both{united(a.starts->done, b.starts->done), united(a.starts->open, b.starts->open)};
            if (both.done.size() + both.open.size() <= maxStartTexts) out.starts = std::move(both);
        }
        if (a.required && b.required) {
            Texts texts = united(a.required->texts, b.required->texts);
            const double points = rarity(texts);
            const std::optional<std::size_t> lead =
                a.required->lead && b.required->lead ? std::max(a.required->lead, b.required->lead) : std::nullopt;
            out.required =
                RequiredLiteral{std::move(texts), lead, points, joinedItems(a.required->before, b.required->before)};
        }
        return finished(std::move(out), accept_);
    }

    Shape quantified() {
        Shape item = atom();
        if (!ok_) return {};
        skipSpace();
        if (atEnd()) return item;
        std::size_t least = 0;
        std::size_t most = many;
        const char c = peek();
        if (c == '?') {
            most = 1;
        } else if (c == '*') {
        } else if (c == '+') {
            least = 1;
        } else if (c == '{') {
            if (!bounds(least, most)) return fail();
        } else {
            return item;
        }
        if (item.bare) return fail();
        ++i_;
        if (!atEnd() && (peek() == '?' || peek() == '+')) ++i_; // lazy or possessive: same texts
        return repeated(item, least, most);
    }

    // "{n}", "{n,}" or "{n,m}" at i_, leaving i_ on its '}'. Anything else is
    // literal text to PCRE2, which this does not model.
    bool bounds(std::size_t& least, std::size_t& most) {
        const char* end = regex_.data() + regex_.size();
        const char* at = regex_.data() + i_ + 1;
        auto [after, error] = std::from_chars(at, end, least);
        if (error != std::errc() || after == end) return false;
        most = least;
        if (*after == ',') {
            const char* digits = after + 1;
            std::size_t upper = 0;
            auto [stop, bad] = std::from_chars(digits, end, upper);
            if (stop == digits) {
                most = many;
            } else {
                if (bad != std::errc() || upper < least) return false;
                most = upper;
            }
            after = stop;
        }
        if (after == end || *after != '}') return false;
        i_ = static_cast<std::size_t>(after - regex_.data());
        return true;
    }

    Shape repeated(const Shape& item, std::size_t least, std::size_t most) const {
        Shape out;
        if (most == 0 || item.most == Count(0)) {
            out.most = 0;
        } else {
            out.most = item.most && most != many ? Count(*item.most * most) : std::nullopt;
        }
        if (item.exact && most <= 4) {
            if (least == most) {
                std::optional<Texts> texts = Texts{""};
                for (std::size_t n = 0; n < least && texts; ++n) texts = joined(*texts, *item.exact);
                out.exact = texts;
            } else if (least == 0 && most == 1) {
                out.exact = united(*item.exact, Texts{""});
            }
        }
        if (least >= 1) out.required = item.required; // the first repeat holds it
        if (out.most == Count(0)) {
            out.starts = Starts{{""}, {}};
        } else if (item.starts) {
            // A match is empty, or begins with the item's match; after a last
            // repeat it is one of the item's.
            const bool once = most == 1;
            out.starts = Starts{once ? item.starts->done : Texts{}, once ? item.starts->open : allOf(*item.starts)};
            if (least == 0) out.starts->done = united(out.starts->done, Texts{""});
        }
        if (out.most != Count(0)) out.items = item.items;
        return finished(std::move(out), accept_);
    }

    // One item; one that takes a single character keeps its own regex in `items`.
    Shape atom() {
        const std::size_t start = i_;
        const bool isGroup = peek() == '(';
        Shape shape = oneAtom();
        if (ok_ && !isGroup && shape.most == Count(1)) {
            const std::string_view item = regex_.substr(start, i_ - start);
            // A dot's own text does not say what it takes.
            shape.items = {item == "." ? (dotAll_ ? "(?s:.)" : "(?-s:.)") : std::string(item)};
        }
        return shape;
    }

    Shape oneAtom() {
        const char c = peek();
        if (static_cast<unsigned char>(c) >= 0x80) return character();
        switch (c) {
        case '(': return group();
        case '[': return characterClass();
        case '\\': return escape();
        case '.': ++i_; return anyOne();
        case '^':
        case '$': ++i_; return nothing();
        case '?':
        case '*':
        case '+':
        case '{': return fail();
        default: ++i_; return literal(std::string(1, c), accept_);
        }
    }

    // One UTF-8 character of the regex itself.
    Shape character() {
        if (extended_) return fail();
        const auto lead = static_cast<unsigned char>(peek());
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i_ + length > regex_.size()) return fail();
        std::string text(regex_.substr(i_, length));
        i_ += length;
        return literal(std::move(text), accept_);
    }

    // A hex escape's value, i_ just after the 'x'.
    std::optional<std::uint32_t> hexEscape() {
        const char* end = regex_.data() + regex_.size();
        std::uint32_t code = 0;
        if (next('{')) {
            const char* at = regex_.data() + i_;
            auto [after, error] = std::from_chars(at, end, code, 16);
            if (error != std::errc() || after == at || after == end || *after != '}' || code > 0x10FFFF)
                return std::nullopt;
            i_ = static_cast<std::size_t>(after - regex_.data()) + 1;
            return code;
        }
        std::size_t digits = 0;
        while (digits < 2 && !atEnd() && std::isxdigit(static_cast<unsigned char>(peek()))) {
            const char d = peek();
            code = code * 16 + static_cast<std::uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
            ++i_;
            ++digits;
        }
        return code;
    }

    // A Unicode property's name after \p or \P.
    bool skipProperty() {
        if (atEnd()) return false;
        if (!next('{')) {
            ++i_;
            return true;
        }
        const std::size_t close = regex_.find('}', i_);
        if (close == std::string_view::npos) return false;
        i_ = close + 1;
        return true;
    }

    Shape escape() {
        ++i_;
        if (atEnd()) return fail();
        const char c = peek();
        ++i_;
        if (std::string_view("dDwWsShHvV").find(c) != std::string_view::npos) return anyOne();
        if (c == 'N') return !atEnd() && peek() == '{' ? fail() : anyOne();
        if (c == 'p' || c == 'P') return skipProperty() ? anyOne() : fail();
        if (std::string_view("bBAzZ").find(c) != std::string_view::npos) return nothing();
        if (c == 'E') return nothing(true);
        if (c == 'x') {
            const std::optional<std::uint32_t> code = hexEscape();
            return code ? literal(utf8(*code), accept_) : fail();
        }
        static constexpr std::string_view named = "tnrfea";
        static constexpr std::string_view meant = "\t\n\r\f\x1b\x07";
        if (const std::size_t at = named.find(c); at != std::string_view::npos)
            return literal(std::string(1, meant[at]), accept_);
        if (static_cast<unsigned char>(c) < 0x80 && !isAlnum(c)) return literal(std::string(1, c), accept_);
        return fail(); // back references, \K, \G, \R, \X, \Q, octal, ...
    }

    // A class: one character. A few plain members give exact texts.
    Shape characterClass() {
        ++i_;
        bool plain = !next('^');
        std::string members;
        Texts wide; // members beyond ASCII, a character each
        bool first = true;
        for (;;) {
            if (atEnd()) return fail();
            const char c = peek();
            if (c == ']' && !first) {
                ++i_;
                break;
            }
            first = false;
            if (c == '[' && i_ + 1 < regex_.size() &&
                std::string_view(":.=").find(regex_[i_ + 1]) != std::string_view::npos) {
                // Only "[:name:]" is a POSIX class; PCRE2 reads any other "[:" as text.
                if (regex_[i_ + 1] != ':') return fail();
                const std::size_t close = regex_.find(":]", i_ + 2);
                if (close == std::string_view::npos) return fail();
                const std::string_view name = regex_.substr(i_ + 2, close - i_ - 2);
                if (name.find_first_not_of("^abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) return fail();
                i_ = close + 2;
                plain = false;
            } else if (c == '\\') {
                ++i_;
                if (atEnd()) return fail();
                const char e = peek();
                ++i_;
                if (std::string_view("dDwWsShHvVN").find(e) != std::string_view::npos) {
                    plain = false;
                } else if (e == 'p' || e == 'P') {
                    if (!skipProperty()) return fail();
                    plain = false;
                } else if (e == 'x') {
                    const std::optional<std::uint32_t> code = hexEscape();
                    if (!code) return fail();
                    if (*code < 0x80)
                        members += static_cast<char>(*code);
                    else
                        plain = false;
                } else if (static_cast<unsigned char>(e) < 0x80 && !isAlnum(e)) {
                    members += e;
                } else if (const std::size_t at = std::string_view("tnrfeab").find(e); at != std::string_view::npos) {
                    members += "\t\n\r\f\x1b\x07\b"[at];
                } else {
                    return fail();
                }
            } else if (static_cast<unsigned char>(c) >= 0x80 && !extended_) {
                const std::optional<Texts> character = this->character().exact;
                if (!ok_ || !character) return fail();
                wide.push_back(character->front());
            } else {
                // Ranges; under (?x), members beyond ASCII are read byte by byte.
                if (c == '-' || static_cast<unsigned char>(c) >= 0x80) plain = false;
                members += c;
                ++i_;
            }
        }
        if (!plain) return anyOne();
        Texts letters = std::move(wide);
        for (char c : members) letters.push_back(literal(std::string(1, c)).exact->front());
        sortUnique(letters);
        if (letters.size() > maxClassLetters) return anyOne();
        return finished(Shape{1, std::move(letters), std::nullopt, false, {}, std::nullopt}, accept_);
    }

    Shape group() {
        ++i_;
        const bool outer = extended_;
        const bool outerDotAll = dotAll_;
        if (atEnd() || peek() == '*') return fail(); // backtracking verbs
        bool lookaround = false;
        if (next('?')) {
            if (atEnd()) return fail();
            const char c = peek();
            if (c == '#') {
                const std::size_t close = regex_.find(')', i_);
                if (close == std::string_view::npos) return fail();
                i_ = close + 1;
                return nothing(true);
            }
            if (c == ':' || c == '>') {
                ++i_;
            } else if (c == '=' || c == '!') {
                ++i_;
                lookaround = true;
            } else if (c == '<' && i_ + 1 < regex_.size() && (regex_[i_ + 1] == '=' || regex_[i_ + 1] == '!')) {
                i_ += 2;
                lookaround = true;
            } else if (c == '<' || c == '\'' || (c == 'P' && i_ + 1 < regex_.size() && regex_[i_ + 1] == '<')) {
                const char close = c == '\'' ? '\'' : '>';
                const std::size_t end = regex_.find(close, i_ + 1);
                if (end == std::string_view::npos) return fail();
                i_ = end + 1;
            } else {
                bool on = true;
                bool extended = extended_;
                bool dotAll = dotAll_;
                if (next('^')) extended = dotAll = false;
                while (!atEnd() && peek() != ')' && peek() != ':') {
                    const char option = peek();
                    ++i_;
                    if (option == '-') {
                        on = false;
                    } else if (option == 'x') {
                        if (!atEnd() && peek() == 'x') return fail(); // spaces in classes too
                        extended = on;
                    } else if (option == 's') {
                        dotAll = on;
                    } else if (std::string_view("imnJU").find(option) == std::string_view::npos) {
                        return fail(); // recursion, conditionals, callouts, branch reset, ...
                    }
                }
                if (atEnd()) return fail();
                extended_ = extended;
                dotAll_ = dotAll;
                if (next(')')) return nothing(true); // holds to the end of the enclosing group
                ++i_;
            }
        }
        Shape inner = alternation();
        if (!ok_ || !next(')')) return fail();
        extended_ = outer;
        dotAll_ = outerDotAll;
        return lookaround ? nothing() : inner;
    }

    std::string_view regex_;
    TextsCheck accept_;
    std::size_t i_ = 0;
    bool extended_ = false;
    bool dotAll_ = false; // whether a dot takes line ends too
    bool ok_ = true;
};

} // namespace

std::optional<RequiredLiteral> requiredLiteral(std::string_view regex) { return requiredLiteral(regex, anyTexts); }

std::optional<RequiredLiteral> requiredLiteral(std::string_view regex, TextsCheck accept) {
    const std::optional<Shape> shape = Parser(regex, accept).run();
    if (!shape || !shape->required) return std::nullopt;
    return shape->required;
}

} // namespace mulvo
