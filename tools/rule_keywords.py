"""Keyword derivation for rule patterns.

A keyword list must hold, for every possible match of a pattern, at least one
string that the match contains (compared with ASCII case folded, as the
scanner's keyword automaton does). This module parses the regex dialects of the
upstream rule sets (Go RE2, Rust regex, which PCRE2 reads as written) into a
small tree and derives such a list from the literal text the tree requires.

The analysis is conservative: anything it does not understand counts as
"matches anything", which can only make it find fewer keywords, never a wrong
one. Only ASCII literals become keyword text: the automaton folds ASCII case
only, so a non-ASCII letter under (?i) could match bytes the keyword lacks.
(Under PCRE2's Unicode case folding 'k' and 's' also match U+212A and U+017F;
a secret spelt with those is not worth a slower prefilter.)
"""

from dataclasses import dataclass

# Above this many alternatives a set of literal strings is no longer tracked.
MAX_SET = 64
# Classes with at most this many characters are expanded into literals.
MAX_CLASS = 4


class Unsupported(Exception):
    """The pattern uses syntax this parser does not know."""


# ---------------------------------------------------------------- the tree

@dataclass(frozen=True)
class Node:
    kind: str            # lit, empty, any, cat, alt, rep
    chars: frozenset = frozenset()   # lit: the literal alternatives (one char each)
    items: tuple = ()    # cat, alt, rep (one item)
    lo: int = 0
    hi: int = -1         # rep: -1 means no upper bound


EMPTY = Node("empty")
ANY = Node("any")


def _lit(chars):
    return Node("lit", chars=frozenset(chars))


@dataclass
class Flags:
    caseless: bool = False
    extended: bool = False


@dataclass
class ParseResult:
    tree: Node
    groups: int                 # number of capturing groups
    names: dict                 # group name -> number
    class_space_in_extended: bool   # whitespace or '#' inside a class under (?x)


class _Parser:
    def __init__(self, pattern):
        self.p = pattern
        self.i = 0
        self.groups = 0
        self.names = {}
        self.class_space_in_extended = False

    def peek(self, k=0):
        j = self.i + k
        return self.p[j] if j < len(self.p) else ""

    def startswith(self, s):
        return self.p.startswith(s, self.i)

    def parse(self):
        tree = self.alternation(Flags())
        if self.i != len(self.p):
            raise Unsupported(f"unbalanced ')' at {self.i}")
        return ParseResult(tree, self.groups, self.names, self.class_space_in_extended)

    def skip_extended(self, flags):
        while flags.extended and self.i < len(self.p):
            c = self.p[self.i]
            if c in " \t\n\r\f\v":
                self.i += 1
            elif c == "#":
                while self.i < len(self.p) and self.p[self.i] != "\n":
                    self.i += 1
            else:
                break

    def alternation(self, flags):
        branches = [self.sequence(flags)]
        while self.peek() == "|":
            self.i += 1
            branches.append(self.sequence(flags))
        return branches[0] if len(branches) == 1 else Node("alt", items=tuple(branches))

    def sequence(self, flags):
        items = []
        while True:
            self.skip_extended(flags)
            c = self.peek()
            if c in ("", "|", ")"):
                break
            atom = self.atom(flags)
            if atom is None:          # a comment or a flag change
                continue
            items.append(self.quantified(atom, flags))
        return Node("cat", items=tuple(items))

    def quantified(self, atom, flags):
        while True:
            self.skip_extended(flags)
            c = self.peek()
            if c == "*":
                lo, hi = 0, -1
                self.i += 1
            elif c == "+":
                lo, hi = 1, -1
                self.i += 1
            elif c == "?":
                lo, hi = 0, 1
                self.i += 1
            elif c == "{" and self.counted():
                lo, hi = self.counted()
                self.i = self.p.index("}", self.i) + 1
            else:
                return atom
            if self.peek() in ("?", "+"):   # lazy or possessive
                self.i += 1
            atom = Node("rep", items=(atom,), lo=lo, hi=hi)

    def counted(self):
        """(lo, hi) when a valid {n}, {n,} or {n,m} starts here, else None."""
        end = self.p.find("}", self.i)
        if end < 0:
            return None
        body = self.p[self.i + 1:end]
        parts = body.split(",")
        if len(parts) > 2 or not parts[0].isdigit():
            return None
        lo = int(parts[0])
        if len(parts) == 1:
            return lo, lo
        if parts[1] == "":
            return lo, -1
        if not parts[1].isdigit():
            return None
        return lo, int(parts[1])

    def atom(self, flags):
        c = self.peek()
        if c == "(":
            return self.group(flags)
        if c == "[":
            return self.char_class(flags)
        if c == "\\":
            return self.escape(flags, in_class=False)
        self.i += 1
        if c == ".":
            return ANY
        if c in "^$":
            return EMPTY
        return self.literal(c, flags)

    def literal(self, c, flags):
        if ord(c) >= 0x80:
            return ANY
        return _lit({c.lower()})

    def group(self, flags):
        self.i += 1   # (
        inner = Flags(flags.caseless, flags.extended)
        capture = False
        name = None
        if self.peek() == "?":
            self.i += 1
            c = self.peek()
            if c == "#":
                end = self.p.index(")", self.i)
                self.i = end + 1
                return None
            if c == ":" or c == ">" or c == "|":
                self.i += 1
            elif c in "=!":
                self.i += 1
                self.alternation(inner)
                self.expect(")")
                return EMPTY
            elif self.startswith("<=") or self.startswith("<!"):
                self.i += 2
                self.alternation(inner)
                self.expect(")")
                return EMPTY
            elif c == "P" and self.peek(1) == "<":
                self.i += 2
                name = self.group_name(">")
                capture = True
            elif c == "<":
                self.i += 1
                name = self.group_name(">")
                capture = True
            elif c == "'":
                self.i += 1
                name = self.group_name("'")
                capture = True
            else:
                return self.flag_group(flags, inner)
        else:
            capture = True
        if capture:
            self.groups += 1
            if name is not None:
                self.names[name] = self.groups
        tree = self.alternation(inner)
        self.expect(")")
        return tree

    def group_name(self, close):
        end = self.p.index(close, self.i)
        name = self.p[self.i:end]
        self.i = end + 1
        return name

    def flag_group(self, outer, inner):
        on = True
        while True:
            c = self.peek()
            if c == "-":
                on = False
            elif c == "i":
                inner.caseless = on
            elif c == "x":
                inner.extended = on
            elif c in "smUu":
                pass          # no effect on which literals are required
            elif c == ")":
                self.i += 1
                # (?flags) changes the rest of the enclosing group
                outer.caseless, outer.extended = inner.caseless, inner.extended
                return None
            elif c == ":":
                self.i += 1
                tree = self.alternation(inner)
                self.expect(")")
                return tree
            else:
                raise Unsupported(f"group flag {c!r} at {self.i}")
            self.i += 1

    def expect(self, c):
        if self.peek() != c:
            raise Unsupported(f"expected {c!r} at {self.i}")
        self.i += 1

    def escape(self, flags, in_class):
        """One escape; returns a Node (outside a class) or a set of chars / None (inside)."""
        self.i += 1   # backslash
        c = self.peek()
        self.i += 1
        if c == "":
            raise Unsupported("trailing backslash")
        # \v and \h are whitespace classes in PCRE2, \v a lone character elsewhere.
        simple = {"n": "\n", "t": "\t", "r": "\r", "f": "\f", "a": "\a", "e": "\x1b"}
        if c in simple:
            ch = simple[c]
        elif c == "x":
            if self.peek() == "{":
                end = self.p.index("}", self.i)
                ch = chr(int(self.p[self.i + 1:end], 16))
                self.i = end + 1
            else:
                ch = chr(int(self.p[self.i:self.i + 2], 16))
                self.i += 2
        elif c in "dDwWsShHvVNRXC":
            return None if in_class else ANY
        elif c in "pP":
            if self.peek() == "{":
                self.i = self.p.index("}", self.i) + 1
            else:
                self.i += 1
            return None if in_class else ANY
        elif c in "bBAzZGK":
            if in_class:
                if c == "b":
                    ch = "\b"
                else:
                    raise Unsupported(f"\\{c} in a class")
            else:
                return EMPTY
        elif c.isdigit():
            if in_class:
                raise Unsupported("octal or back-reference in a class")
            while self.peek().isdigit():
                self.i += 1
            return ANY
        elif c == "Q":
            end = self.p.find("\\E", self.i)
            end = len(self.p) if end < 0 else end
            text = self.p[self.i:end]
            self.i = min(end + 2, len(self.p))
            if in_class:
                raise Unsupported("\\Q in a class")
            return Node("cat", items=tuple(self.literal(t, flags) for t in text))
        elif c.isalnum():
            raise Unsupported(f"escape \\{c}")
        else:
            ch = c
        if in_class:
            return {ch}
        return self.literal(ch, flags)

    def char_class(self, flags):
        self.i += 1   # [
        negated = False
        if self.peek() == "^":
            negated = True
            self.i += 1
        chars = set()
        known = True
        first = True
        while True:
            c = self.peek()
            if c == "":
                raise Unsupported("unterminated class")
            if c == "]" and not first:
                self.i += 1
                break
            first = False
            if flags.extended and (c in " \t\n\r#"):
                # Rust skips these inside classes under (?x), PCRE2 does not.
                self.class_space_in_extended = True
            if c == "[":
                if self.peek(1) == ":":
                    end = self.p.index(":]", self.i + 2)
                    self.i = end + 2
                    known = False
                    continue
                raise Unsupported("nested class or set operation")
            if c == "\\":
                item = self.escape(flags, in_class=True)
            else:
                self.i += 1
                item = {c}
            if item is None:
                known = False
                continue
            if self.peek() == "-" and self.peek(1) not in ("]", ""):
                self.i += 1
                if self.peek() == "\\":
                    upper = self.escape(flags, in_class=True)
                    if upper is None or len(upper) != 1:
                        raise Unsupported("bad range end")
                else:
                    upper = {self.peek()}
                    self.i += 1
                lo_c, hi_c = ord(next(iter(item))), ord(next(iter(upper)))
                if hi_c - lo_c > 64:
                    known = False
                    continue
                item = {chr(k) for k in range(lo_c, hi_c + 1)}
            chars |= item
        if negated or not known:
            return ANY
        if any(ord(ch) >= 0x80 for ch in chars):
            return ANY
        folded = {ch.lower() for ch in chars}
        if len(folded) > MAX_CLASS:
            return ANY
        return _lit(folded)


def parse(pattern):
    return _Parser(pattern).parse()


# ------------------------------------------------------- literal analysis

def _minimize(strings):
    """Drops every string that contains another one of the set: requiring 'any of'
    the rest is the same requirement."""
    kept = []
    for s in sorted(set(strings), key=lambda t: (len(t), t)):
        if not any(k in s for k in kept):
            kept.append(s)
    return frozenset(kept)


def _score(cands):
    if not cands:
        return (-1, 0)
    m = _minimize(cands)
    if "" in m:
        return (-1, 0)
    return (min(len(s) for s in m), -len(m))


def _better(a, b):
    return b if _score(b) > _score(a) else a


@dataclass(frozen=True)
class _Info:
    exact: frozenset | None      # every string the node can match, when few
    cands: frozenset | None      # every match contains one of these


def _product(a, b):
    return frozenset(x + y for x in a for y in b)


def _analyse(node):
    if node.kind == "lit":
        return _Info(node.chars, node.chars)
    if node.kind == "empty":
        return _Info(frozenset({""}), None)
    if node.kind == "any":
        return _Info(None, None)
    if node.kind == "cat":
        run = frozenset({""})
        best = None
        exact = True
        for item in node.items:
            info = _analyse(item)
            if info.exact is not None:
                joined = _product(run, info.exact)
                if len(joined) > MAX_SET:
                    best = _better(best, run)
                    run = info.exact
                    exact = False
                else:
                    run = joined
            else:
                best = _better(best, run)
                best = _better(best, info.cands)
                run = frozenset({""})
                exact = False
        best = _better(best, run)
        return _Info(run if exact else None, best)
    if node.kind == "alt":
        infos = [_analyse(b) for b in node.items]
        if all(i.exact is not None for i in infos):
            union = frozenset().union(*(i.exact for i in infos))
            if len(union) <= MAX_SET:
                return _Info(union, union)
        if all(_score(i.cands)[0] > 0 for i in infos):
            return _Info(None, _minimize(frozenset().union(*(i.cands for i in infos))))
        return _Info(None, None)
    if node.kind == "rep":
        info = _analyse(node.items[0])
        if info.exact is not None:
            if node.lo == node.hi and len(info.exact) ** node.lo <= MAX_SET and node.lo <= 16:
                out = frozenset({""})
                for _ in range(node.lo):
                    out = _product(out, info.exact)
                return _Info(out, out)
            if node.lo == 0 and node.hi == 1:
                return _Info(info.exact | {""}, None)
        if node.lo >= 1:
            return _Info(None, info.cands if info.exact is None else info.exact)
        return _Info(None, None)
    raise AssertionError(node.kind)


def required_keywords(tree):
    """Sorted lower-case keywords of which every match contains one, or [] when
    no such list could be derived."""
    cands = _analyse(tree).cands
    if _score(cands)[0] <= 0:
        return []
    return sorted(_minimize(cands))


def _required_sets(node, out):
    """Adds to out the keyword sets that the node's every match must hold one of,
    one set per part of the pattern that is required on its own."""
    info = _analyse(node)
    if _score(info.cands)[0] > 0:
        out.add(_minimize(info.cands))
    if node.kind == "cat":
        # Every literal run between two parts of unknown text, as _analyse walks them.
        run = frozenset({""})
        for item in node.items:
            exact = _analyse(item).exact
            joined = _product(run, exact) if exact is not None else None
            if joined is not None and len(joined) <= MAX_SET:
                run = joined
                continue
            if _score(run)[0] > 0:
                out.add(_minimize(run))
            run = exact if exact is not None else frozenset({""})
            _required_sets(item, out)
        if _score(run)[0] > 0:
            out.add(_minimize(run))
    elif node.kind == "rep" and node.lo >= 1:
        _required_sets(node.items[0], out)


def further_keywords(tree, keywords, most=2):
    """Up to `most` further keyword lists beside `keywords`: every match holds one
    string of each list too, so a rule whose keywords fire runs only where they are
    all present. Only lists of strings of at least two characters that the
    keywords do not already imply are kept, the most selective first."""
    sets = set()
    _required_sets(tree, sets)
    kept = []
    for s in sets:
        if min(len(x) for x in s) < 2:
            continue
        # Implied: every keyword holds one of the set's strings.
        if all(any(x in k for x in s) for k in keywords):
            continue
        kept.append(s)
    kept.sort(key=lambda s: (-min(len(x) for x in s), len(s), sorted(s)))
    return [sorted(s) for s in kept[:most]]
