#!/usr/bin/env python3
"""Names the frames of the crash reports in a Windows program's logs.

    map-backtrace.py <folder with the unstripped programs> <log>...

Two reports name frames by module and offset, since the program folder's copies are stripped:
- the program's own entry in its crash log (host/win32/crash_report.cpp): a line
  "[<time>] crash", the exception, then frames "  #3 app.dll+0x1234";
- Wine's debugger, started for an unhandled exception, on the program's standard output: the
  exception, the registers, and a backtrace whose frames in our binaries read "in app (+0x1234)"
  (the module's name without its extension).
This prints each report's exception line and each frame with the function, file and line that
x86_64-w64-mingw32-addr2line finds for it in the unstripped copy of that module (the build
tree's out/ folder), so a crash under Wine says where it was. Prints nothing when the logs hold
no report.
"""
import os
import re
import subprocess
import sys

WINEDBG_FRAME = re.compile(r"^(?:=>| )\s*(\d+) 0x[0-9a-fA-F]+ (.*?)in (\S+) \(\+0x([0-9a-fA-F]+)\)")
OWN_FRAME = re.compile(r"^  #(\d+) (?:(\S+?)(?:\.dll|\.exe)?\+0x([0-9a-fA-F]+)|0x([0-9a-fA-F]+))$", re.I)
WINEDBG_BARE = re.compile(r"^(?:=>| )\s*(\d+) 0x([0-9a-fA-F]+) \(")
OWN_START = re.compile(r"^\[[^]]*\] crash$")


def image_base(path):
    try:
        out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True,
                             text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    m = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", out, re.M)
    return int(m.group(1), 16) if m else None


def modules(folders):
    found = {}
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                stem, ext = os.path.splitext(name)
                if ext.lower() in (".dll", ".exe"):
                    found.setdefault(stem.lower(), os.path.join(root, name))
    return found


def where(path, base, offsets):
    # A return address points after its call: the line of the call is one byte before it.
    addrs = ["0x%x" % (base + off) for off in offsets]
    try:
        out = subprocess.run(["x86_64-w64-mingw32-addr2line", "-f", "-C", "-e", path] + addrs,
                             capture_output=True, text=True, timeout=120).stdout.splitlines()
    except (OSError, subprocess.TimeoutExpired):
        return [None] * len(offsets)
    pairs = [(out[i], out[i + 1]) for i in range(0, len(out) - 1, 2)]
    return pairs + [None] * (len(offsets) - len(pairs))


def reports(lines):
    """(exception line, [(number, symbol, module, offset)]) for each report in the lines."""
    for start, line in enumerate(lines):
        if line.startswith("Unhandled exception"):
            frames = []
            for later in lines[start + 1:]:
                if later.startswith("Modules:") or later.startswith("Unhandled exception"):
                    break
                m = WINEDBG_FRAME.match(later)
                if m:
                    frames.append((int(m.group(1)), m.group(2).strip(), m.group(3), int(m.group(4), 16)))
                    continue
                m = WINEDBG_BARE.match(later)
                if m:
                    frames.append((int(m.group(1)), "", "", int(m.group(2), 16)))
            yield "Wine's debugger: " + line, frames
        elif OWN_START.match(line) and start + 1 < len(lines):
            frames = []
            for later in lines[start + 2:]:
                m = OWN_FRAME.match(later)
                if not m:
                    break
                if m.group(4):
                    frames.append((int(m.group(1)), "", "", int(m.group(4), 16)))
                else:
                    frames.append((int(m.group(1)), "", m.group(2), int(m.group(3), 16)))
            yield "the program's crash report: " + lines[start + 1], frames


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    lines = []
    for log in sys.argv[2:]:
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                lines += [line.rstrip("\r\n") for line in f]
        except OSError:
            pass
    found = modules([sys.argv[1]])
    for title, frames in reports(lines):
        print("--- " + title)
        by_module = {}
        for index, (number, _, module, offset) in enumerate(frames):
            if not module:
                continue
            by_module.setdefault(module.lower(), []).append((index, offset - (1 if number > 0 else 0)))
        named = [None] * len(frames)
        for module, items in by_module.items():
            path = found.get(module)
            base = image_base(path) if path else None
            if base is None:
                continue
            for (index, _), answer in zip(items, where(path, base, [o for _, o in items])):
                named[index] = answer
        for (number, symbol, module, offset), answer in zip(frames, named):
            if not module:
                print("  %2d 0x%x  (in no module)" % (number, offset))
            elif answer and answer[0] != "??":
                print("  %2d %s+0x%x  %s  %s" % (number, module, offset, answer[0], answer[1]))
            else:
                print("  %2d %s+0x%x  %s" % (number, module, offset, symbol or "?"))


if __name__ == "__main__":
    main()
