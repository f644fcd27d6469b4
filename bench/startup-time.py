#!/usr/bin/python3
# Start-up benchmark for desktop programs: launch to first complete frame, and memory then.
"""usage: bench/startup-time.py [--runs N] [--warmup N] [--settle S] [--mask X,Y,W,H]...
                               [--wm] [--expect PNG] COMMAND [COMMAND...]

Each COMMAND is one argument, a command line split as a shell would, e.g.
    bench/startup-time.py 'another-game 16x12' build/release/wendrel09

The programs run on a private Xvfb (800 x 600, 24 bits; no window manager unless --wm),
interleaved: after --warmup rounds (default 1) that are not counted, each of --runs rounds
(default 9) starts every program once, in an order that rotates from round to round.

Nothing polls the X server, which would slow down the programs it times: the X DAMAGE
extension reports every drawing on the screen, and only then is the drawn rectangle read back
to see whether its pixels changed. The first frame is the last change before the screen stays
unchanged for --settle seconds (default 1); drawing wholly inside a --mask rectangle (e.g. a
blinking caret) is not a change. --expect PNG checks that the first program's final picture
contains that image (for wendrel09: render-board's picture of the start-up board).

Memory is read from /proc/PID/smaps_rollup once the screen has settled, for the process and
its descendants: resident (RSS), proportional (PSS) and private dirty. Prints every run, then
per program the medians and minima, and the ratios of its median and minimum to the first
program's: put the reference first."""

import argparse
import os
import shlex
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))

from xdisplay import Image, VirtualDisplay, read_png  # noqa: E402
from xdisplay.damage import ScreenChanges  # noqa: E402

MEMORY_FIELDS = ("Rss", "Pss", "Private_Dirty")


def memory_kib(pid):
    """Rss, Pss and Private_Dirty in KiB, summed over the process and its descendants."""
    totals = dict.fromkeys(MEMORY_FIELDS, 0)
    for process in [pid] + descendants(pid):
        try:
            lines = Path(f"/proc/{process}/smaps_rollup").read_text().splitlines()
        except OSError:
            continue  # gone meanwhile, or a kernel thread
        for line in lines:
            key, _, rest = line.partition(":")
            if key in totals:
                totals[key] += int(rest.split()[0])
    return totals


def descendants(pid):
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry.name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def one_run(display, command, masks, settle, timeout):
    """(seconds to the first frame, memory, the settled picture) for one start of command."""
    changes = ScreenChanges(display.x, masks)
    try:
        started = time.monotonic()
        program = subprocess.Popen(command, env=display.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline, last_change = started + timeout, None
            while True:
                if program.poll() is not None:
                    raise SystemExit(f"{shlex.join(command)}: ended with exit code {program.returncode}")
                now = time.monotonic()
                if last_change is not None and now - last_change >= settle:
                    break
                if now > deadline:
                    what = "did not settle" if last_change else "drew nothing"
                    raise SystemExit(f"{shlex.join(command)}: {what} within {timeout} s")
                # Short waits, so that a program that ends is noticed at once.
                until = last_change + settle if last_change is not None else deadline
                arrived = changes.wait(min(0.1, until - now))
                last_change = arrived or last_change
            memory = memory_kib(program.pid)
            picture = Image(display.width, display.height, changes.rgb())
        finally:
            try:
                os.killpg(program.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            program.wait()
        # The screen goes back to the bare root window before the next start.
        while changes.wait(0.2) is not None:
            pass
        return last_change - started, memory, picture
    finally:
        changes.close()


def rectangle(text):
    try:
        x, y, width, height = (int(v) for v in text.split(","))
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not X,Y,WIDTH,HEIGHT") from None
    return x, y, width, height


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--settle", type=float, default=1.0)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--mask", type=rectangle, action="append", default=[], help="X,Y,WIDTH,HEIGHT to ignore")
    parser.add_argument("--wm", action="store_true", help="run openbox on the display")
    parser.add_argument("--expect", help="PNG that the first program's final picture must contain")
    parser.add_argument("commands", nargs="+", metavar="COMMAND")
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        parser.error("give at least one run and no negative warm-up")
    commands = [shlex.split(c) for c in args.commands]
    if not all(commands):
        parser.error("an empty command line")
    expected = read_png(args.expect) if args.expect else None

    results = {i: {"times": [], **{field: [] for field in MEMORY_FIELDS}} for i in range(len(commands))}
    with VirtualDisplay(800, 600, window_manager=args.wm) as display:
        for round_number in range(args.warmup + args.runs):
            order = list(range(len(commands)))
            shift = round_number % len(commands)
            for i in order[shift:] + order[:shift]:
                seconds, memory, picture = one_run(display, commands[i], args.mask, args.settle, args.timeout)
                if i == 0 and expected is not None and not picture.contains(expected):
                    picture.to_png("startup-final.png")
                    sys.exit("the final picture does not contain the expected image (see startup-final.png)")
                counted = round_number >= args.warmup
                label = f"run {round_number - args.warmup + 1}" if counted else "warm-up"
                print(f"{label:8} {seconds * 1000:7.1f} ms  RSS {memory['Rss'] / 1024:5.1f} MiB"
                      f"  PSS {memory['Pss'] / 1024:5.1f}  private dirty {memory['Private_Dirty'] / 1024:5.1f}"
                      f"  {args.commands[i]}", flush=True)
                if counted:
                    results[i]["times"].append(seconds * 1000)
                    for field in MEMORY_FIELDS:
                        results[i][field].append(memory[field] / 1024)

    first = results[0]["times"]
    print(f"\n{args.runs} runs each; ratios are to the first program; memory in MiB, medians")
    print(f"{'median ms':>10} {'min ms':>8} {'ratio':>6} {'min ratio':>9} {'RSS':>6} {'PSS':>6} {'priv.dirty':>10}  program")
    for i, command in enumerate(args.commands):
        times = results[i]["times"]
        median, low = statistics.median(times), min(times)
        print(f"{median:10.1f} {low:8.1f} {median / statistics.median(first):6.2f} {low / min(first):9.2f}"
              f" {statistics.median(results[i]['Rss']):6.1f} {statistics.median(results[i]['Pss']):6.1f}"
              f" {statistics.median(results[i]['Private_Dirty']):10.1f}  {command}")


if __name__ == "__main__":
    main()
