#!/usr/bin/python3
"""Builds the shipped rule set from the upstream rule data.

    tools/convert_rules.py [UPSTREAM_DIR]

UPSTREAM_DIR (default ../shared/rules-upstream beside the repository) holds
gitleaks/gitleaks.toml and noseyparker/{rules,rulesets}/*.yml with their
licences. Writes, deterministically:
    resources/rules.json          the rules, one per line: providers' rules in
                                  upstream order, then the generic ones
    resources/Licences/*          the upstream licences, Nosey Parker's
                                  with its NOTICE after it
    tests/resources/examples.json Nosey Parker's and our own examples, for the
                                  rule-set tests
and prints the rules it left out, with the reason.
"""

import argparse
import json
import re
import sys
import tomllib
from pathlib import Path

import yaml

from rule_keywords import Unsupported, further_keywords, parse, required_keywords
from rule_kinds import GENERIC_KINDS, gitleaks_kind, noseyparker_kind

REPO = Path(__file__).resolve().parent.parent

# Nosey Parker rulesets that are shipped. np.assets and np.hashes find public
# identifiers and password hashes, which are not secrets to hush.
NP_RULESETS = ["default"]

# gitleaks entropy is Shannon entropy per rune, and a finding passes when it is
# at least the threshold; ours is per UTF-8 byte and must be strictly greater.
# For an ASCII secret (what every thresholded gitleaks pattern is built to
# catch) runes and bytes are the same, so the per-byte value equals the
# per-rune one and only the comparison differs: lowering the threshold by far
# less than the gap between two entropies a secret of realistic length can have
# lets exactly the strings at the threshold pass too, and also absorbs the
# last-bit difference between two summation orders.
ENTROPY_NUDGE = 1e-9

# gitleaks reports the first non-empty group when a rule names none; that is
# what a negative group means to the scanner.
FIRST_NON_EMPTY_GROUP = -1

# gitleaks rules whose groups only tag alternatives or repeats: the secret is the
# whole match. (The webhook's first group is one 5-character piece of its path.)
GITLEAKS_GROUP = {"jwt-base64": 0, "microsoft-teams-webhook": 0}

# Nosey Parker rules with several groups: which one holds the secret. Every such
# rule must be listed, so a new upstream rule fails loudly instead of guessing.
NP_GROUP = {
    "np.auth0.1": 3,         # domain, client id, client secret
    "np.aws.6": 2,           # access key id, secret access key
    "np.azure.1": 2,         # account name, account key
    "np.azure.2": 3,         # endpoint, id, secret
    "np.blynk.8": 2,         # client id, client secret
    "np.blynk.9": 2,
    "np.generic.3": 2,       # username, password
    "np.generic.4": 2,
    "np.generic.7": 2,
    "np.generic.8": 3,       # path, username, password
    "np.generic.9": 2,       # setting name, value
    "np.generic.10": 2,
    "np.generic.13": 2,
    "np.generic.14": 2,
    "np.gitalk.1": 2,        # client id, client secret
    "np.google.6": 2,        # client id, client secret
    "np.gradle.1": 2,        # username, password
    "np.kubernetes.2": 2,    # token id, token secret
    "np.mongodb.1": 2,
    "np.netrc.1": 3,         # machine, login, password
    "np.odbc.1": 2,
    "np.postgres.1": 2,
    "np.psexec.1": 2,
    "np.vmware.1": 2,
}

# Rules that cannot run as written. PCRE2 backtracks, where the upstream engines
# run automata: nested unbounded repeats can take it past its match limit on
# ordinary text, and the rule would then find nothing while costing the most.
NOT_RUNNABLE = {
    "np.phpmailer.1": "(?: \\s* .* \\s* ){0,3} between the lines backtracks past "
                      "PCRE2's match limit on upstream's own examples",
}

NAMED_GROUP = re.compile(r"(?<!\\)\(\?P<")

# Rewrites that change no match, only how long a failing search takes. In
# generic-api-key the secret is followed by a terminator (` ' " ; a blank, an
# escaped \n or \r, or the end) that can never start with a character of the
# secret's classes or with "=": a shorter run of those classes is always followed
# by another one of them, so giving back characters can never let the terminator
# match, and the repeats may as well be possessive. Without this every "key=" in
# a long run of them backtracks through 150 lengths. So the first value's run
# must end within 150 characters; its ASCII part is looked at first, in bytes,
# which rules out a long run without decoding a character of it.
#
# Between its name and its operator the same rule takes up to 20 name or blank
# characters, then up to 3 blanks or quotes, both greedy: where no operator
# follows, a name that repeats ("key key key ...") tries every split of that
# stretch with every operator. No operator starts with one of those characters,
# so a match's operator is the first character after the whole stretch, which
# is at most 23 long; a look-ahead that says so fails such a name at once.
#
# np.generic.1 takes up to 20 characters after "secret", then 32 to 64 letters
# or digits: after every "secret" it tried each of the 21 lengths. However long
# the gap, the 21st to 32nd characters after the name are the value's, and none of
# the 20 before is a line end; a look-ahead of that fixed shape fails at once
# where they are not.
#
# private-key's body is lazy: at each of its characters past the 64th it tried
# the end line, from a BEGIN line to the next "KEY-----" however far. The body
# ends at the first place past its 64th character where the end line matches,
# so after those 64 it may as well take, without giving back, every character
# but a K that starts the end line.
POSSESSIVE = {
    "gitleaks.private-key": [
        (
            r"""-----[\s\S-]{64,}?KEY(?: BLOCK)?-----""",
            r"""-----[\s\S-]{64}[^K]*+(?:K(?!EY(?: BLOCK)?-----)[^K]*+)*+KEY(?: BLOCK)?-----""",
        ),
    ],
    "np.generic.1": [
        (
            "\nsecret\n.{0,20}\n\\b\n([0-9a-z]{32,64})",
            "\nsecret\n(?=.{20}[0-9a-z]{12})\n.{0,20}\n\\b\n([0-9a-z]{32,64})",
        ),
    ],
    "gitleaks.generic-api-key": [
        (
            r"""([\w.=-]{10,150}|[a-z0-9][a-z0-9+/]{11,}={0,3})(?:[\x60'"\s;]|\\[nr]|$)""",
            r"""((?=(?-i)[A-Za-z0-9_.=\-]{0,150}+(?![A-Za-z0-9_.=\-]))[\w.=-]{10,150}+|[a-z0-9][a-z0-9+/]{11,}+={0,3}+)(?:[\x60'"\s;]|\\[nr]|$)""",
        ),
        (
            r"""|secret|token)(?:[ \t\w.-]{0,20})[\s'"]{0,3}(?:=|>|:{1,3}=|\|\||:|=>|\?=|,)""",
            r"""|secret|token)(?=[ \t\w.\-\s'"]{0,23}+[=>:|?,])(?:[ \t\w.-]{0,20})[\s'"]{0,3}(?:=|>|:{1,3}=|\|\||:|=>|\?=|,)""",
        ),
    ],
}


# Upstream patterns whose secret group takes in more than the secret, so the
# masked form would show it or cover its surroundings: (before, after, why).
MENDS = {
    "np.pem.1": (
        r"""\s*
( (?: [a-zA-Z0-9+/=\s"',] | \\r | \\n ) {50,} )
\s*""",
        r"""(?: [\s"',+] | \\r | \\n )*
( [a-zA-Z0-9+/=] (?: [a-zA-Z0-9+/=\s"',] | \\r | \\n ) {48,} [a-zA-Z0-9/=] )
(?: [\s"',+] | \\r | \\n )*""",
        "the key body started and ended with the quotes and '+' of a string split over lines",
    ),
    "np.odbc.1": (
        r"""(?: Password | Pwd) \s*=\s* ([^\t\ ;]{3,100})
\s*""",
        r"""(?: Password | Pwd) \s*=\s* (?: \\? ["'] )? ([^\t\ ;\\"']{3,100})
\\? \s*""",
        "a password in an escaped string took its backslash and quotes along",
    ),
}


def mended(rule_id, regex):
    if rule_id not in MENDS:
        return regex
    before, after, _ = MENDS[rule_id]
    if regex.count(before) != 1:
        raise SystemExit(f"{rule_id}: upstream pattern changed; check its mend")
    return regex.replace(before, after)


def without_backtracking(rule_id, regex):
    if rule_id not in POSSESSIVE:
        return regex
    for before, after in POSSESSIVE[rule_id]:
        if regex.count(before) != 1:
            raise SystemExit(f"{rule_id}: upstream pattern changed; check the possessive rewrite")
        regex = regex.replace(before, after)
    return regex


def pcre2_regex(pattern):
    """The pattern in the syntax PCRE2 reads; the upstream dialects differ only in
    the spelling of named groups."""
    return NAMED_GROUP.sub("(?<", pattern)


def default_group(groups):
    return 0 if groups == 0 else 1 if groups == 1 else FIRST_NON_EMPTY_GROUP


def make_rule(rule_id, kind, regex, keywords, group, min_entropy, source, also=()):
    rule = {"id": rule_id, "kind": kind, "regex": regex, "keywords": keywords, "group": group}
    try:
        further = further_keywords(parse(regex).tree, keywords)
    except Unsupported:
        further = []
    further = [sorted({k.lower() for k in listed}) for listed in also] + further
    if further:
        rule["alsoKeywords"] = further
    if min_entropy is not None:
        rule["minEntropy"] = min_entropy
    rule["source"] = source
    return rule


def gitleaks_rules(root, left_out):
    config = tomllib.loads((root / "gitleaks" / "gitleaks.toml").read_text(encoding="utf-8"))
    rules = []
    for up in config["rules"]:
        rule_id = up["id"]
        if "regex" not in up:
            left_out.append((f"gitleaks.{rule_id}", "matches file paths only, has no pattern"))
            continue
        regex = pcre2_regex(up["regex"])
        parsed = parse(regex)
        if "secretGroup" in up:
            group = up["secretGroup"]
        else:
            group = GITLEAKS_GROUP.get(rule_id, default_group(parsed.groups))
        keywords = sorted({k.lower() for k in up.get("keywords", []) if k})
        if not keywords:
            left_out.append((f"gitleaks.{rule_id}", "no keyword"))
            continue
        entropy = up.get("entropy")
        min_entropy = None if entropy is None else round(entropy - ENTROPY_NUDGE, 12)
        rules.append(make_rule(f"gitleaks.{rule_id}", gitleaks_kind(rule_id),
                               without_backtracking(f"gitleaks.{rule_id}", regex),
                               keywords, group, min_entropy, "gitleaks"))
    return rules


def noseyparker_rules(root, left_out):
    wanted = set()
    for path in sorted((root / "noseyparker" / "rulesets").glob("*.yml")):
        for ruleset in yaml.safe_load(path.read_text(encoding="utf-8"))["rulesets"]:
            if ruleset["id"] in NP_RULESETS:
                wanted.update(ruleset["include_rule_ids"])
    rules, examples = [], []
    for path in sorted((root / "noseyparker" / "rules").glob("*.yml")):
        for up in yaml.safe_load(path.read_text(encoding="utf-8"))["rules"]:
            rule_id = up["id"]
            if rule_id not in wanted:
                continue
            if rule_id in NOT_RUNNABLE:
                left_out.append((rule_id, NOT_RUNNABLE[rule_id]))
                continue
            regex = without_backtracking(rule_id, mended(rule_id, pcre2_regex(up["pattern"])))
            try:
                parsed = parse(regex)
            except Unsupported as error:
                left_out.append((rule_id, f"pattern not understood: {error}"))
                continue
            if parsed.class_space_in_extended:
                raise SystemExit(f"{rule_id}: whitespace or '#' inside a class under (?x) "
                                 "means different things to Rust and PCRE2")
            if (parsed.groups > 1) != (rule_id in NP_GROUP):
                raise SystemExit(f"{rule_id}: {parsed.groups} groups; NP_GROUP must list "
                                 "exactly the rules with several")
            group = NP_GROUP.get(rule_id, default_group(parsed.groups))
            keywords = required_keywords(parsed.tree)
            if not keywords:
                left_out.append((rule_id, "no keyword derivable"))
                continue
            rules.append(make_rule(rule_id, noseyparker_kind(rule_id, up["name"]), regex,
                                   keywords, group, None, "noseyparker"))
            negatives = (up.get("negative_examples") or []) + (up.get("non_examples") or [])
            examples.append({"id": rule_id, "examples": up.get("examples") or [],
                             "negative_examples": negatives})
    missing = wanted - {r["id"] for r in rules} - {rid for rid, _ in left_out}
    if missing:
        raise SystemExit(f"ruleset names unknown rules: {sorted(missing)}")
    return rules, examples


OWN_RULES = REPO / "tools" / "rules"
OWN_KEYS = {"id", "kind", "regex", "keywords", "also_keywords", "group", "min_entropy", "examples",
            "negative_examples"}


FRAGMENT = re.compile(r"\$\{(\w+)\}")


def with_fragments(regex, fragments, where):
    def expand(match):
        if match.group(1) not in fragments:
            raise SystemExit(f"{where}: unknown fragment ${{{match.group(1)}}}")
        return fragments[match.group(1)]
    return FRAGMENT.sub(expand, regex)


def word_fragments(folder):
    """The [words] tables of the rule files: each list NAME becomes the fragment
    ${words_NAME}, an alternation of its words (longest first, blanks between
    the parts of a word, see word_alternation), and a keyword entry "${words_NAME}" stands for keywords
    that every match of one of the words holds."""
    fragments, keywords = {}, {}
    for path in sorted(folder.glob("*.toml")):
        data = tomllib.loads(path.read_text(encoding="utf-8"))
        for name, words in data.get("words", {}).items():
            key = f"words_{name}"
            if key in fragments:
                raise SystemExit(f"{path.name}: words {name} listed twice")
            # Rules guard these with a look-ahead for a character beyond ASCII.
            if name.endswith("_unspaced") and any(
                    any(ord(form) < 0x80 for form in caseless_forms(w[0])) for w in words):
                raise SystemExit(f"{path.name}: words {name} must start beyond ASCII in any case")
            ordered = sorted(set(words), key=lambda w: (-len(w), w))
            fragments[key] = word_alternation(ordered) if ordered else "(?!)"
            keywords["${" + key + "}"] = sorted(set().union(*(keywords_of_word(w) for w in words)))
    return fragments, keywords


BLANKS = object()  # the blanks between the parts of a word


def word_tokens(word):
    tokens = []
    for part in word.split():
        if tokens:
            tokens.append(BLANKS)
        tokens.extend(part)
    return tokens


def caseless_forms(token):
    """The characters a caseless match may take for this one (more, never fewer)."""
    if token is BLANKS:
        return {" ", "\t"}
    forms = {token}
    for _ in range(2):
        for form in list(forms):
            forms.update(f for f in (form.lower(), form.upper(), form.casefold(), form.title()) if len(f) == 1)
    return forms


def token_regex(token):
    return "[ \\t]+" if token is BLANKS else re.escape(token)


def word_alternation(words):
    """The words (in the order they are to be tried) as one alternation that
    matches exactly what "w1|w2|..." matches, with the words that start alike
    sharing their start: "pa(?:rola|ssword)". A regex tries every word at every
    place it looks; shared starts fail together, and the rule scans prose
    several times faster. Words whose first characters a caseless match can
    never take for one another never both match at one place, so moving them
    apart changes nothing; words with one first character keep their order."""
    return _grouped([word_tokens(w) for w in words])


def _grouped(words):
    parts = _alternatives(words)
    return parts[0] if len(parts) == 1 else "(?:" + "|".join(parts) + ")"


def _alternatives(words):
    groups = []  # [forms of the first tokens, words], in the order of their first words
    for tokens in words:
        if not tokens:
            # A word that ends here is the shortest of those sharing its start:
            # it comes last, and nothing may move before it.
            if tokens is not words[-1]:
                raise SystemExit("words must come longest first")
            groups.append((set(), [tokens]))
            continue
        forms = caseless_forms(tokens[0])
        for shared, members in groups:
            if shared & forms:
                shared.update(forms)
                members.append(tokens)
                break
        else:
            groups.append((set(forms), [tokens]))
    out = []
    for _, members in groups:
        first = members[0][:1]
        if len(members) == 1 or any(m[:1] != first for m in members):
            # One word, or first characters that differ but may match alike: as they are.
            out.extend("".join(token_regex(t) for t in m) for m in members)
            continue
        common = 1
        while all(len(m) > common and m[common] == members[0][common] for m in members):
            common += 1
        prefix = "".join(token_regex(t) for t in members[0][:common])
        out.append(prefix + _grouped([m[common:] for m in members]))
    return out


def keywords_of_word(word):
    """The longest blank-free part of a word, lower-cased; without its first
    letter when that has a case outside ASCII, which the keyword pass does not
    fold; and the same part in capitals, as a heading writes it, where those
    are letters outside ASCII. A word of several parts in ASCII also gives its
    first part with each blank after it: with those, the scanner sees that a
    match starts just before a keyword, and searches a long text only there."""
    parts = []
    for part in word.lower().split():
        if not part[0].isascii() and part[0].upper() != part[0].lower() and len(part) > 2:
            part = part[1:]
        parts.append(part)
    keyword = max(parts, key=lambda p: (len(p.encode()), p))
    capitals = "".join(c.lower() if c.isascii() else c for c in keyword.upper())
    first = word.lower().split()[0]
    starts = {first + " ", first + "\t"} if len(parts) > 1 and first.isascii() and first != keyword else set()
    return {keyword, capitals} | starts


def own_rules(folder):
    """Our hand-written rules: each tools/rules/*.toml holds [[rules]] tables

        id = "mulvo.rule.mysql-password"   unique, "mulvo.rule." + a name
        kind = "Password"                  shown to users
        regex = '''...'''                  PCRE2, as the engine runs it
        keywords = ["mysql"]               lower case; every match holds one
        also_keywords = [["a", "b"]]       optional; lists every match also holds
                                           one of, where the regex's own
                                           analysis finds none as selective
        group = 1                          optional; the group holding the secret
        min_entropy = 3.0                  optional
        examples = ["..."]                 texts the scan must report
        negative_examples = ["..."]        texts this rule must not match

    A file may also hold a [fragments] table of named pieces of pattern, which
    its regexes take in as ${name} (a "$" before "{" never means anything to PCRE2),
    and a [words] table of word lists that every file's rules share (see
    word_fragments).
    """
    rules, examples = [], []
    shared, word_keywords = word_fragments(folder)
    for path in sorted(folder.glob("*.toml")):
        data = tomllib.loads(path.read_text(encoding="utf-8"))
        fragments = shared | data.get("fragments", {})
        for own in data.get("rules", []):
            rule_id = own.get("id", "?")
            unknown = set(own) - OWN_KEYS
            if unknown:
                raise SystemExit(f"{path.name}: {rule_id}: unknown keys {sorted(unknown)}")
            if not rule_id.startswith("mulvo.rule."):
                raise SystemExit(f"{path.name}: {rule_id}: ids start with 'mulvo.rule.'")
            if not own.get("examples"):
                raise SystemExit(f"{path.name}: {rule_id}: needs at least one example")
            regex = with_fragments(own["regex"], fragments, f"{path.name}: {rule_id}")
            parsed = parse(regex)
            group = own.get("group", default_group(parsed.groups))
            listed = own.get("keywords", [])
            for k in listed:
                if k.startswith("${") and k not in word_keywords:
                    raise SystemExit(f"{path.name}: {rule_id}: unknown words {k}")
            # Word lists give their keywords ready, capitals included.
            expanded = [w for k in listed for w in word_keywords.get(k, [k.lower()])]
            keywords = sorted({k for k in expanded if k})
            if not keywords:
                raise SystemExit(f"{path.name}: {rule_id}: needs keywords")
            rules.append(make_rule(rule_id, own["kind"], regex, keywords, group,
                                   own.get("min_entropy"), "mulvo", own.get("also_keywords", [])))
            examples.append({"id": rule_id, "examples": own["examples"],
                             "negative_examples": own.get("negative_examples", [])})
    return rules, examples


def json_lines(items):
    """A JSON array with one compact object per line: diffs stay readable."""
    lines = [json.dumps(item, ensure_ascii=False, separators=(", ", ": ")) for item in items]
    return "[\n" + ",\n".join(lines) + "\n]\n"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(path)


# Each shipped licence file, named as the acknowledgements read it, and the
# upstream files it joins: the Apache licence's NOTICE must travel with it.
LICENCES = {
    "gitleaks.txt": ["gitleaks/LICENSE"],
    "noseyparker.txt": ["noseyparker/LICENSE", "noseyparker/NOTICE"],
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("upstream", nargs="?", type=Path,
                    default=REPO.parent / "shared" / "rules-upstream")
    root = ap.parse_args().upstream

    left_out = []
    gl_rules = gitleaks_rules(root, left_out)
    np_rules, examples = noseyparker_rules(root, left_out)
    mine, my_examples = own_rules(OWN_RULES)
    examples += my_examples
    # At equal priority the scanner keeps, of two matches of one length, the one
    # whose rule comes first: a provider's rule must beat "any secret = value".
    rules = sorted(gl_rules + np_rules + mine, key=lambda r: r["kind"] in GENERIC_KINDS)

    ids = [r["id"] for r in rules]
    duplicates = {i for i in ids if ids.count(i) > 1}
    if duplicates:
        raise SystemExit(f"duplicate rule ids: {sorted(duplicates)}")

    write(REPO / "resources" / "rules.json", json_lines(rules))
    write(REPO / "tests" / "resources" / "examples.json", json_lines(examples))
    for dst, sources in LICENCES.items():
        texts = [(root / src).read_text(encoding="utf-8") for src in sources]
        write(REPO / "resources" / "Licences" / dst, "\n".join(texts))

    print(f"gitleaks: {len(gl_rules)} rules; noseyparker: {len(np_rules)} rules; ours: {len(mine)} rules")
    for rule_id, reason in left_out:
        print(f"left out {rule_id}: {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
