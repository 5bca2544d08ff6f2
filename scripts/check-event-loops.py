#!/usr/bin/env python3
"""Keeps nested event loops out of the app module.

A dialog or menu run with a loop of its own (`exec()`, the static `QFileDialog::getOpenFileName`
and its kin) lives on the stack of the slot that opened it. While that loop runs, a mode switch or
a refused session deletes the page; the loop delivers the deletion, and the object on the stack is
freed a second time when the loop returns. In module/ a menu is a heap object shown with `popup()`
and a dialog one shown with `open()` (design/overlay_popups.h), owned through the overlay owner.

The host holds to the same rule: its tray menu, shown while the app module runs on (a quit, a
sign-out, a mode switch), is a heap menu popped up. A few places in host/ still run a loop by
design and are listed in HOST_ALLOWED with how many findings each may have, so a further one in
the same file is flagged as well: the program's one loop, and the capture's steps that the
desktop channel's `captureScreen` call waits for (the region picker, the screen's settling, the
update's copy kept answering).

Flags, in every C++ source under module/ and host/ (comments and literals ignored):
  - a call of `exec(` on an object (`x.exec(`, `x->exec(`, `Class::exec(`);
  - the static helpers that run a dialog's loop: `QFileDialog::get…`, `QInputDialog::get…`,
    `QColorDialog::getColor`, `QFontDialog::getFont`, `QMessageBox::information/question/
    warning/critical/about/aboutQt`;
  - `QEventLoop`, `processEvents(` and `waitFor(` (which runs a QEventLoop): core/async/task.h, which
    defines waitFor for tests, is the one file allowed to.

Usage: check-event-loops.py [ROOT]   (default: the source tree this script lives in; module/ and
host/ below it)
Exit status 1 and one line per finding when something is flagged.
"""

import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The comment and literal blanker is shared with the co_await check.
_spec = importlib.util.spec_from_file_location("check_co_await", os.path.join(HERE, "check-co-await.py"))
_co_await = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_co_await)
blank_comments_and_literals = _co_await.blank_comments_and_literals

SOURCE_SUFFIXES = (".cpp", ".h")
ALLOWED = {os.path.join("core", "async", "task.h")}

# host/: file -> how many findings it may have, and why.
HOST_ALLOWED = {
    # QApplication::exec: the program's one event loop.
    os.path.join("linux", "linux_host_program.cpp"): 1,
    # The region picker's loop (QEventLoop declared, connected, exec'd): captureScreen waits for the
    # picked region, as the Win32 picker's modal loop does.
    os.path.join("linux", "qt_capture_picker.cpp"): 4,
    # The screen settles (processEvents, QEventLoop::AllEvents) before it is copied.
    os.path.join("linux", "qt_capture_source.cpp"): 2,
    # The update's copy runs on a thread; the window keeps answering (processEvents) meanwhile.
    os.path.join("linux", "linux_update_apply.cpp"): 2,
}

PATTERNS = [
    (re.compile(r"(\.|->|::)\s*exec\s*\("), "exec() runs a loop of its own; popup()/open() it"),
    (re.compile(r"\bQFileDialog\s*::\s*get\w*\s*\("), "a static file dialog runs a loop; use design::chooseFile"),
    (re.compile(r"\bQInputDialog\s*::\s*get\w*\s*\("), "a static input dialog runs a loop; open() a heap one"),
    (re.compile(r"\bQColorDialog\s*::\s*getColor\s*\("), "a static colour dialog runs a loop; open() a heap one"),
    (re.compile(r"\bQFontDialog\s*::\s*getFont\s*\("), "a static font dialog runs a loop; open() a heap one"),
    (
        re.compile(r"\bQMessageBox\s*::\s*(information|question|warning|critical|about|aboutQt)\s*\("),
        "a static message box runs a loop; use the app's confirm overlay",
    ),
    (re.compile(r"\bQEventLoop\b"), "a nested event loop; await instead"),
    (re.compile(r"\bprocessEvents\s*\("), "a nested turn of the event loop; await instead"),
    (re.compile(r"(?<![\w.])(?<!->)waitFor\s*\("), "waitFor runs a nested loop (tests only); await instead"),
]


def findings(text):
    """(line, message) for each flagged place in one source text."""
    code = blank_comments_and_literals(text)
    found = []
    for pattern, message in PATTERNS:
        for m in pattern.finditer(code):
            found.append((code.count("\n", 0, m.start()) + 1, message))
    return sorted(found)


SELF_TEST = [
    ("QMenu menu(this);\nQAction* a = menu.exec(p);", True),
    ("if (dialog->exec() == QDialog::Accepted) {}", True),
    ("return QDialog::exec();", True),
    ('const QString p = QFileDialog::getOpenFileName(this, "a");', True),
    ("QFileDialog :: getExistingDirectory(w);", True),
    ('QInputDialog::getText(w, "t", "l");', True),
    ("QColorDialog::getColor(c);", True),
    ('QMessageBox::warning(w, "t", "x");', True),
    ("QEventLoop loop;", True),
    ("QCoreApplication::processEvents();", True),
    ("halvo::waitFor(task);", True),
    ("waitFor(storage.flush());", True),
    ("menu->popup(at);", False),
    ("dialog->open();", False),
    ("pool_->waitForDone();", False),
    ("void waitForLog();", False),
    ("QProcess::execute(cmd);", False),
    ("// menu.exec(p) ran a loop", False),
    ('toast("QFileDialog::getOpenFileName(");', False),
    ("bool execute();\nint exec_count = 0;", False),
]


# (source, allowed findings, flagged): a file of host/ with an allowance is flagged only past it.
ALLOWANCE_TEST = [
    ("int code = QApplication::exec();", 1, False),
    ("int code = QApplication::exec();\nQMenu menu;\nmenu.exec(at);", 1, True),
    ("QMenu menu;\nQAction* chosen = menu.exec(QCursor::pos());", 0, True),
    ("auto* menu = new QMenu;\nmenu->popup(QCursor::pos());", 0, False),
]


def over_allowance(text, allowed):
    """The findings of one source text when it has more than `allowed` of them; else none."""
    found = findings(text)
    return found if len(found) > allowed else []


def self_test():
    for sample, bad in SELF_TEST:
        if bool(findings(sample)) != bad:
            print(f"check-event-loops: self-test failed on: {sample!r}", file=sys.stderr)
            return False
    for sample, allowed, bad in ALLOWANCE_TEST:
        if bool(over_allowance(sample, allowed)) != bad:
            print(f"check-event-loops: self-test failed on: {sample!r} (allowed {allowed})", file=sys.stderr)
            return False
    return True


def sources(folder):
    for parent, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(parent, name)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def main(argv):
    if not self_test():
        return 2
    root = argv[1] if len(argv) > 1 else os.path.dirname(HERE)
    bad = 0
    module = os.path.join(root, "module")
    scanned = 0
    for path in sources(module):
        scanned += 1
        if os.path.relpath(path, module) in ALLOWED:
            continue
        for line, message in findings(read(path)):
            print(f"{path}:{line}: {message}")
            bad += 1
    if scanned == 0:
        print(f"check-event-loops: no sources found under {module}", file=sys.stderr)
        return 2
    host = os.path.join(root, "host")
    for path in sources(host):
        allowed = HOST_ALLOWED.get(os.path.relpath(path, host), 0)
        found = over_allowance(read(path), allowed)
        for line, message in found:
            print(f"{path}:{line}: {message}" + (f" ({len(found)} here, {allowed} allowed)" if allowed else ""))
        bad += len(found)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
