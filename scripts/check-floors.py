#!/usr/bin/env python3
"""Keeps the app module's floors: no include runs upward or across feature areas.

Every folder of module/ sits on a floor (docs/architecture.md, "The app module's floors"). A file
may include files of its own floor and of the floors below; a feature area (features/<area>/)
includes no other feature area. The includes that break the rule today are listed in
scripts/floor-violations.txt, one "<file> -> <include>" a line (paths below module/); that list
may only shrink:
  - an include that breaks the rule and is not listed fails the check;
  - a listed include that no longer breaks the rule (moved, removed) is reported, so its line
    gets deleted from the list; it does not fail the check.

Usage: check-floors.py [--trim] [ROOT]   (default: the source tree this script lives in)
  --trim deletes the lines of the list that no longer break the rule.
Exit status 1, with one line per new violation, when something is flagged.
"""

import os
import re
import sys

# The floor of each top folder of module/; a folder includes its own floor and those below.
# app and services share a floor; so do desktop and routes (the two that name features' pages).
FLOORS = {
    "core": 0,
    "models": 0,
    "design": 1,
    "widgets": 3,
    "app": 2,
    "services": 2,
    "features": 4,
    "desktop": 5,
    "routes": 5,
    "main": 6,
    "assets": 6,
}
SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LIST_NAME = os.path.join("scripts", "floor-violations.txt")


def area(path):
    """The unit a rule speaks of: 'features/<area>' for a feature's file, else its top folder."""
    parts = path.split("/")
    if parts[0] == "features" and len(parts) > 2:
        return "features/" + parts[1]
    return parts[0]


def breaks_rule(source, target):
    """Why `source` may not include `target` (both below module/), or None when it may."""
    a, b = area(source), area(target)
    if a == b:
        return None
    fa, fb = FLOORS[a.split("/")[0]], FLOORS[b.split("/")[0]]
    if fb > fa:
        return f"{a} includes upward ({b})"
    if a.startswith("features/") and b.startswith("features/"):
        return f"{a} includes another feature area ({b})"
    return None


def resolve(module, source, name):
    """The included file below module/, or None for a header from outside the module."""
    top = name.split("/")[0]
    if top in FLOORS and "/" in name:
        return os.path.normpath(name)
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.exists(os.path.join(module, beside)) and not beside.startswith(".."):
        return beside
    return None


def violations(module):
    """'<file> -> <include>' lines for every include that breaks the rule, and unknown folders."""
    found, unknown = {}, set()
    for folder, dirs, files in os.walk(module):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            source = os.path.relpath(os.path.join(folder, name), module).replace(os.sep, "/")
            if source.split("/")[0] not in FLOORS:
                unknown.add(source.split("/")[0])
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = resolve(module, source, m.group(1))
                    if target is None:
                        continue
                    target = target.replace(os.sep, "/")
                    why = breaks_rule(source, target)
                    if why:
                        found[f"{source} -> {target}"] = why
    return found, unknown


def read_list(path):
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {l.strip() for l in f if l.strip() and not l.lstrip().startswith("#")}


SELF_TEST = [
    ("features/diary/diary_page.cpp", "features/diary/diary_views.h", False),
    ("features/diary/diary_page.cpp", "features/tipcase/tipcase_views.h", True),
    ("features/diary/diary_page.cpp", "desktop/gates/gate_kit.h", True),
    ("features/diary/diary_page.cpp", "widgets/common_views.h", False),
    ("features/diary/diary_page.cpp", "app/navigator.h", False),
    ("design/glass_panel.cpp", "app/app_theme.h", True),
    ("design/glass_panel.cpp", "core/platform/clock.h", False),
    ("widgets/common_views.cpp", "design/palette.h", False),
    ("app/navigator.cpp", "services/auth_service.h", False),
    ("services/auth_service.cpp", "app/provider.h", False),
    ("app/root_gate.cpp", "features/account/welcome_page.h", True),
    ("desktop/desktop_app.cpp", "features/tipcase/tipcase_page.h", False),
    ("routes/app_routes.cpp", "desktop/shell/desktop_full_shell.h", False),
    ("desktop/shell/desktop_full_shell.cpp", "routes/app_routes.h", False),
    ("core/network/api.cpp", "models/json_read.h", False),
]


def trim_list(path, gone):
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(l for l in lines if l.strip() not in gone)


def main(argv):
    args = argv[1:]
    trim = "--trim" in args
    args = [a for a in args if a != "--trim"]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for source, target, bad in SELF_TEST:
        if bool(breaks_rule(source, target)) != bad:
            print(f"check-floors.py: self-test failed on {source} -> {target}")
            return 2
    module = os.path.join(root, "module")
    found, unknown = violations(module)
    listed = read_list(os.path.join(root, LIST_NAME))
    status = 0
    for folder in sorted(unknown):
        print(f"module/{folder}/ has no floor: give it one in scripts/check-floors.py and docs/architecture.md")
        status = 1
    new = sorted(set(found) - listed)
    for line in new:
        print(f"new include across the floors: {line}  ({found[line]})")
    if new:
        print(f"{len(new)} include(s) break the module's floors (docs/architecture.md); move the shared "
              "piece down (widgets/, services/) instead of listing them")
        status = 1
    gone = sorted(listed - set(found))
    if trim and gone:
        trim_list(os.path.join(root, LIST_NAME), set(gone))
        print(f"{len(gone)} fixed line(s) deleted from {LIST_NAME}")
    else:
        for line in gone:
            print(f"fixed, delete its line from {LIST_NAME} (or run with --trim): {line}")
    if status == 0:
        print(f"module floors: {len(found)} known violation(s) left, none new")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
