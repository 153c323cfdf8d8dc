#!/usr/bin/python3
"""Writes tools/rules/prose-words.toml: the words for "password", "passphrase",
"PIN" and "login" in every language the system's translation catalogues hold,
with the connectors each language puts between such a word and its value.

    tools/prose-words/prose_words.py [--locale-dir DIR] [--out FILE]

The words are the translations of the catalogues' own prompts and labels
("Password: ", "Passphrase:", "PIN:", "%s login: "), read with msgunfmt from the
.mo files that Debian installs under /usr/share/locale. A few words people write
that no catalogue uses (the catalogues settle on one term per language) and the
connectors, which no prompt shows, come from the tables below. The output is
deterministic, so a rerun on the same catalogues changes nothing.
"""

import argparse
import re
import subprocess
import sys
import unicodedata
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent.parent

# Catalogue -> the Debian package that ships it.
CATALOGUES = {
    "Linux-PAM": "libpam-runtime",
    "shadow": "login",
    "gcr": "gcr",
    "gtk30": "libgtk-3-common",
    "gtk20": "libgtk2.0-common",
    "gnupg2": "gnupg-l10n",
    "gnome-keyring": "gnome-keyring",
    "wget": "wget",
}

# Which prompt says which word.
MESSAGES = {
    "password": ["Password: ", "Password:", "Password", "_Password", "_Password:"],
    "passphrase": ["Passphrase:"],
    "pin": ["PIN:"],
    "login": ["Login", "%s login: "],
}

# Words in common use beside the catalogues' terms, by language.
EXTRA = {
    "password": {
        "ar": ["كلمة المرور"], "da": ["kodeord"], "de": ["kennwort"], "el": ["κωδικός"], "en": ["passwords", "passwd"],
        "es": ["clave"], "fa": ["رمز عبور"], "fr": ["mdp"], "he": ["סיסמה", "סיסמא"], "hi": ["पासवर्ड"],
        "id": ["kata sandi"], "it": ["parola d'ordine"], "ja": ["暗証番号"], "ko": ["비밀번호"], "ms": ["kata laluan"],
        "nl": ["wachtwoord"], "pt": ["senha"], "ru": ["пароль"], "tr": ["şifre"], "zh": ["口令"],
        "sv": ["lösen"],
    },
    "passphrase": {"en": ["passphrase", "pass phrase"]},
    "pin": {"en": ["pin"], "de": ["geheimzahl"]},
}

# Between the word and its value, with blanks around it: "the password is ...".
CONNECTORS = {
    "ar": ["هي", "هو"], "bg": ["е"], "ca": ["és"], "cs": ["je"], "da": ["er"], "de": ["ist", "lautet"],
    "el": ["είναι"], "en": ["is", "is now", "was"], "es": ["es"], "et": ["on"], "fa": ["است"], "fi": ["on"],
    "fr": ["est"], "he": ["היא", "הוא"], "hi": ["है"], "hr": ["je"], "hu": ["az"], "id": ["adalah", "ialah"],
    "it": ["è", "era"], "lt": ["yra"], "lv": ["ir"], "ms": ["ialah", "adalah"], "nb": ["er"], "nl": ["is", "luidt"],
    "pl": ["to", "jest"], "pt": ["é", "era"], "ro": ["este", "e"], "ru": ["—"], "sk": ["je"], "sl": ["je"],
    "sr": ["је", "je"], "sv": ["är"], "tr": ["olarak"], "uk": ["—"], "vi": ["là"],
}
# Glued to the word in scripts written without spaces ("パスワードは", "密码是").
GLUED = {
    "ja": ["は", "が"], "ko": ["는", "은", "이", "가"], "th": ["คือ"], "zh": ["是", "为", "為"],
}

# Scripts written without spaces between words.
UNSPACED = ("CJK", "HIRAGANA", "KATAKANA", "HANGUL", "THAI", "LAO", "KHMER", "MYANMAR")


def messages(path):
    """msgid -> msgstr of one catalogue, as msgunfmt prints them."""
    raw = subprocess.run(["msgunfmt", "--no-wrap", str(path)], capture_output=True, check=True).stdout
    charset = re.search(rb"charset=([\w.-]+)", raw)
    out = raw.decode(charset.group(1).decode() if charset else "utf-8", errors="replace")
    found, msgid = {}, None
    for line in out.splitlines():
        m = re.match(r'^(msgid|msgstr) "(.*)"$', line)
        if not m:
            continue
        text = m.group(2).replace('\\"', '"').replace("\\n", "\n").replace("\\\\", "\\")
        if m.group(1) == "msgid":
            msgid = text
        elif msgid is not None:
            found[msgid] = text
            msgid = None
    return found


def cleaned(text):
    """The word a prompt or label holds, or None when it is a sentence."""
    text = re.sub(r"\(_?\w\)|_|&", "", text)  # mnemonics: "암호(_P)", "_Parola"
    text = text.replace("%s", " ")
    text = re.sub(r"^[\s:：៖.…-]+|[\s:：៖.…-]+$", "", text)
    text = unicodedata.normalize("NFC", text).lower()
    if not text or "%" in text or len(text) > 24 or len(text.split()) > 3:
        return None
    return text


def without_marks(word):
    """The word as typed without its diacritics ("contrasena", "parola")."""
    folded = "".join(c for c in unicodedata.normalize("NFD", word) if unicodedata.category(c) != "Mn")
    return unicodedata.normalize("NFC", folded)


def latin(word):
    return all(unicodedata.name(c, "").startswith("LATIN") for c in word if c.isalpha())


def unspaced(word):
    return any(any(unicodedata.name(c, "").startswith(s) for s in UNSPACED) for c in word)


def collect(locale_dir):
    words = {kind: {} for kind in MESSAGES}  # kind -> word -> set of languages
    sources = set()
    paths = [p for c in CATALOGUES for p in sorted(locale_dir.glob(f"*/LC_MESSAGES/{c}.mo"))]
    with ThreadPoolExecutor() as pool:
        tables = list(pool.map(messages, paths))
    for path, table in zip(paths, tables):
        language = path.parent.parent.name.split("_")[0].split("@")[0]
        for kind, ids in MESSAGES.items():
            for msgid in ids:
                word = cleaned(table.get(msgid, ""))
                if word:
                    words[kind].setdefault(word, set()).add(language)
                    sources.add(path.stem)
    for kind, extra in EXTRA.items():
        for language, listed in extra.items():
            for word in listed:
                words[kind].setdefault(word, set()).add(language)
    for kind in words:
        for word, languages in list(words[kind].items()):
            folded = without_marks(word)
            if folded != word and latin(word):
                words[kind].setdefault(folded, set()).update(languages)
    return words, sorted(sources)


def toml_list(items):
    return "[" + ", ".join('"' + i.replace("\\", "\\\\").replace('"', '\\"') + '"' for i in items) + "]"


def render(words, sources):
    lines = [
        "# Written by tools/prose-words/prose_words.py: do not edit.",
        "# The words for \"password\", \"passphrase\", \"PIN\" and \"login\" are the",
        "# translations of the prompts " + ", ".join(f'"{m}"' for ids in MESSAGES.values() for m in ids[:1]) + " and",
        "# their variants in these catalogues under /usr/share/locale (Debian package):",
    ]
    lines += [f"#   {c}.mo ({CATALOGUES[c]})" for c in sources]
    lines += [
        "# with the words people write beside them and each language's connectors",
        "# from the tables in the tool. `_unspaced` lists hold the words of scripts",
        "# written without spaces between words.",
        "",
        "[words]",
    ]
    for kind in MESSAGES:
        spaced = sorted(w for w in words[kind] if not unspaced(w))
        glued = sorted(w for w in words[kind] if unspaced(w))
        lines.append(f"{kind} = {toml_list(spaced)}")
        lines.append(f"{kind}_unspaced = {toml_list(glued)}")
    connectors = sorted({c for cs in CONNECTORS.values() for c in cs})
    glued = sorted({c for cs in GLUED.values() for c in cs})
    lines.append(f"connector = {toml_list(connectors)}")
    lines.append(f"connector_glued = {toml_list(glued)}")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--locale-dir", type=Path, default=Path("/usr/share/locale"))
    ap.add_argument("--out", type=Path, default=REPO / "tools" / "rules" / "prose-words.toml")
    args = ap.parse_args()
    words, sources = collect(args.locale_dir)
    if not sources:
        sys.exit(f"no catalogues under {args.locale_dir}")
    tmp = args.out.with_name(args.out.name + ".tmp")
    tmp.write_text(render(words, sources), encoding="utf-8")
    tmp.replace(args.out)


if __name__ == "__main__":
    main()
