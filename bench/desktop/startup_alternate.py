#!/usr/bin/env python3
"""Two builds of the start-up probe side by side, alternating, on one X server.

Each variant is a folder holding `desktop_startup_probe`, `libhalvo_engine.so` and
`data/libapp.so` (copy a build's out/ files aside to keep a "before"); the bare window is the
plain Qt program `desktop_startup_plain` (Qt alone), taken from the first variant's folder or
--plain. Every round starts, for each variant in turn (the order swapped every round), the
signed-in home and the bare window with the home's texts (and with --gate the sign-in gate and its bare window), and notes for each
start the wall clock from the fork to the frame's line and the main thread's own processor time
up to it (/proc/<pid>/schedstat, read as the line arrives), with the main thread's wait for a
processor and all live threads' processor time at that moment. Prints the medians and the ratios
against the bare windows of all variants together (the same program).

    bash scripts/with-xvfb.sh taskset -c 6,7 python3 bench/desktop/startup_alternate.py \
        --standin build/linux/out/standin_service --rounds 30 before=/tmp/before after=build/linux/out

With HALVO_ALTERNATE_WRAP naming a command (a script running `perf record ... -- "$@"`), each
probe is started through it and stopped at its frame's line: a profile of the start up to the
frame.
"""
import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def start_standin(binary, folder):
    proc = subprocess.Popen(
        [binary, "--port", "0", "--data", os.path.join(folder, "standin.sqlite"), "--log",
         os.path.join(folder, "requests.jsonl")],
        stdout=subprocess.PIPE, text=True)
    base = user = None
    for line in proc.stdout:
        if line.startswith("standin: listening on "):
            base = line[len("standin: listening on "):].split()[0]
        if "(user number " in line:
            user = line.split("(user number ", 1)[1].split(")", 1)[0]
            break
    return proc, base, user


def make_home(root, name, prefs):
    home = os.path.join(root, name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, ".config/HalvoSpace/halvo_desk"))
    os.makedirs(os.path.join(home, ".local/share"))
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    with open(os.path.join(home, ".config/HalvoSpace/halvo_desk/preferences.json"), "w") as f:
        json.dump(prefs, f)
    return home


def main_thread_ms(pid):
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e6


def thread_figures(pid):
    """The main thread's wait for a processor and all threads' processor time, in ms (threads
    that ended before are not counted)."""
    waited = total = 0.0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                fields = f.read().split()
        except OSError:
            continue
        total += int(fields[0]) / 1e6
        if int(task) == pid:
            waited = int(fields[1]) / 1e6
    return waited, total


def run(probe, args, home, api, frame):
    env = dict(os.environ)
    if home:
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_RUNTIME_DIR=os.path.join(home, "run"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if api:
        env["HALVO_API_BASE"] = api
    start = time.monotonic()
    prefix = os.environ.get("HALVO_ALTERNATE_WRAP", "").split()
    proc = subprocess.Popen(prefix + [probe] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=env)
    pending = b""
    result = None
    deadline = start + 60
    while result is None and time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            break
        pending += chunk
        for line in pending.split(b"\n")[:-1]:
            if line.decode().startswith(frame):
                pid = proc.pid
                if prefix:  # a profiler started the probe: stop it at once, at the frame
                    with open(f"/proc/{pid}/task/{pid}/children") as f:
                        pid = int(f.read().split()[0])
                cpu = main_thread_ms(pid)
                waited, total = thread_figures(pid)
                if prefix:
                    os.kill(pid, signal.SIGKILL)
                result = ((time.monotonic() - start) * 1000, cpu, waited, total)
                break
        pending = pending.rsplit(b"\n", 1)[-1]
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--standin", required=True)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--gate", action="store_true", help="measure the sign-in gate too")
    parser.add_argument("--plain", help="the plain Qt program (default: the first variant's)")
    parser.add_argument("variants", nargs="+", help="name=folder")
    options = parser.parse_args()
    variants = [v.split("=", 1) for v in options.variants]
    root = tempfile.mkdtemp(prefix="halvo-alternate-")
    standin, api, user = start_standin(options.standin, root)
    if not api or not user:
        sys.exit("the stand-in did not start")
    pages = [("home", {"privacy_policy_agreed": True, "desktop_appearance_chosen": True, "moru_id": user},
              "content-frame")]
    if options.gate:
        pages.insert(0, ("gate", {"privacy_policy_agreed": True}, "gate-frame"))
    plain = options.plain or os.path.join(variants[0][1], "desktop_startup_plain")
    figures = {}  # (label) -> list of (wall, cpu)
    try:
        for r in range(options.rounds):
            order = variants if r % 2 == 0 else list(reversed(variants))
            for name, folder in order:
                probe = os.path.join(folder, "desktop_startup_probe")
                for page, prefs, frame in pages:
                    home = make_home(root, f"{name}-{page}", prefs)
                    got = run(probe, [], home, api, frame)
                    bare = run(plain, [page], None, None, "first-frame")
                    if got:
                        figures.setdefault(f"{page} {name}", []).append(got)
                    if bare:
                        figures.setdefault(f"bare {page}", []).append(bare)
            print(f"round {r + 1} of {options.rounds} done", file=sys.stderr, flush=True)
    finally:
        standin.send_signal(signal.SIGTERM)
        standin.wait()
        shutil.rmtree(root, ignore_errors=True)
    for page, _, _ in pages:
        bare = figures.get(f"bare {page}", [])
        if not bare:
            continue
        bare_wall = statistics.median(b[0] for b in bare)
        bare_cpu = statistics.median(b[1] for b in bare)
        print(f"bare {page}: wall {bare_wall:.1f} ms, main thread {bare_cpu:.1f} ms, "
              f"main thread waited {statistics.median(b[2] for b in bare):.1f} ms, "
              f"all threads {statistics.median(b[3] for b in bare):.1f} ms (n={len(bare)})")
        for name, _ in variants:
            got = figures.get(f"{page} {name}", [])
            if not got:
                continue
            wall = statistics.median(g[0] for g in got)
            cpu = statistics.median(g[1] for g in got)
            print(f"{page} {name}: wall {wall:.1f} ms ({wall / bare_wall:.2f}x), main thread {cpu:.1f} ms "
                  f"({cpu / bare_cpu:.2f}x), main thread waited {statistics.median(g[2] for g in got):.1f} ms, "
                  f"all threads {statistics.median(g[3] for g in got):.1f} ms (n={len(got)})")


if __name__ == "__main__":
    main()
