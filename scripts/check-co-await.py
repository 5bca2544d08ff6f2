#!/usr/bin/env python3
"""Keeps conditional expressions, and any expression that makes two tasks, out of co_await.

GCC 12 (our native and our mingw compiler) evaluates both arms of a conditional expression that
is awaited, e.g. `co_await (remove ? del() : write())`: both coroutines run and the temporary
task is destroyed twice (a double free). The same holds for a conditional whose arms await.
Write an if/else with one co_await per branch instead.

Flags, in every C++ source under the given roots (comments and literals ignored):
  - a statement that holds both `co_await` and a conditional operator `?`;
  - `co_await (a, b)`: a comma operator in a parenthesised operand.

Usage: check-co-await.py [ROOT...]   (default: the source tree this script lives in)
Exit status 1 and one line per finding when something is flagged.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh", ".ipp", ".inl")
SKIPPED_DIRS = {".git", "build", "node_modules", "third_party", "3rdparty"}


def blank_comments_and_literals(text):
    """The text with comments, string and character literals replaced by spaces (newlines kept)."""
    out = []
    i, n = 0, len(text)

    def blank(chunk):
        out.append("".join(c if c == "\n" else " " for c in chunk))

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(text[i:end])
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank(text[i:end])
            i = end
        elif c == "R" and re.match(r'R"([^()\\\s]{0,16})\(', text[i:]) and not (
            i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_") and text[i - 1] not in "uU8L"
        ):
            delim = re.match(r'R"([^()\\\s]{0,16})\(', text[i:]).group(1)
            close = ")" + delim + '"'
            end = text.find(close, i)
            end = n if end < 0 else end + len(close)
            out.append("R")
            blank(text[i + 1 : end])
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(c)
            blank(text[i + 1 : end - 1])
            out.append(c if end - 1 > i else "")
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parenthesised(text, start):
    """The text between the parenthesis at `start` and its partner."""
    depth = 0
    for j in range(start, len(text)):
        if text[j] in "([{":
            depth += 1
        elif text[j] in ")]}":
            depth -= 1
            if depth == 0:
                return text[start + 1 : j]
    return text[start + 1 :]


def has_top_level_comma(expr):
    depth = 0
    for c in expr:
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        elif c == "," and depth == 0:
            return True
    return False


CONDITIONAL = re.compile(r"(?<![?:])\?(?![?:])")  # `?` of a conditional, not `??`/`?:` tokens
CO_AWAIT = re.compile(r"\bco_await\b")


def findings(text):
    """(line, message) for each flagged place in one source text."""
    code = blank_comments_and_literals(text)
    found = []
    # Statements: the pieces between ';', '{' and '}'.
    start = 0
    for m in re.finditer(r"[;{}]", code + ";"):
        piece = code[start : m.start()]
        if CO_AWAIT.search(piece) and CONDITIONAL.search(piece):
            line = code.count("\n", 0, start + CO_AWAIT.search(piece).start()) + 1
            found.append((line, "co_await and a conditional expression in one statement"))
        start = m.end()
    for m in CO_AWAIT.finditer(code):
        rest = m.end()
        while rest < len(code) and code[rest].isspace():
            rest += 1
        if rest < len(code) and code[rest] == "(" and has_top_level_comma(parenthesised(code, rest)):
            line = code.count("\n", 0, m.start()) + 1
            found.append((line, "co_await of a comma expression"))
    return found


SELF_TEST = [
    ("co_await (remove ? secrets::remove(k) : secrets::write(k, v));", True),
    ("const auto r =\n    co_await (a\n ? f() : g());", True),
    ("const int x = flag ? co_await f() : co_await g();", True),
    ("co_return ok ? co_await f() : 0;", True),
    ("co_await (f(), g());", True),
    ("co_await f(a, b);", False),
    ("co_await awaitSignal(job.get(), &Job::finished);", False),
    ("const int x = a ? b : c;\nco_await f(x);", False),
    ('co_await f(QStringLiteral("a ? b : c"));', False),
    ("co_await f(); // a ? b : c", False),
    ("co_await f('?');", False),
    ('co_await f(R"(a ? b)");', False),
    ("if (remove) {\n  r = co_await del();\n} else {\n  r = co_await write();\n}", False),
]


def self_test():
    for sample, bad in SELF_TEST:
        if bool(findings(sample)) != bad:
            print(f"check-co-await: self-test failed on: {sample!r}", file=sys.stderr)
            return False
    return True


def sources(roots):
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main(argv):
    if not self_test():
        return 2
    roots = argv[1:] or [os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
    bad = 0
    scanned = 0
    for path in sources(roots):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        scanned += 1
        if "co_await" not in text:
            continue
        for line, message in findings(text):
            print(f"{path}:{line}: {message}; use if/else with one co_await per branch")
            bad += 1
    if scanned == 0:
        print("check-co-await: no sources found under " + ", ".join(roots), file=sys.stderr)
        return 2
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
