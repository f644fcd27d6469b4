#!/usr/bin/python3
# Start-up benchmark for desktop programs: launch to first complete frame, and memory then.
"""usage: bench/startup-time.py [--sets N] [--runs N] [--warmup N] [--settle S] [--mask X,Y,W,H]...
                               [--wm] [--expect PNG] [--build DIR] [COMMAND...]

Each COMMAND is one argument, a command line split as a shell would, e.g.
    bench/startup-time.py 'another-game 16x12' build/release/wendrel09
Without a COMMAND it times the Qt game against its floor, both from --build (default
build/release): qt-menu-floor, a bare fixed 672 x 544 Qt window with a one-item menu bar (the
least any Qt program with a menu does), then wendrel09.

The programs run on a private Xvfb (800 x 600, 24 bits; no window manager unless --wm),
interleaved: after --warmup rounds (default 1) that are not counted, each of --runs rounds
(default 9) starts every program once, in an order that rotates from round to round. --sets N
(default 1) does all that N times over, so that a noisy moment shows as one set differing from
the others. There is no session bus, as a desktop has: Qt's first connection to one (for its
accessibility bridge, or to ask for a global menu) starts dbus-launch instead, which fails. It
does so in every program alike, so the ratios stay fair (docs/performance.md has its cost).

Nothing polls the X server, which would slow down the programs it times: the X DAMAGE
extension reports every drawing on the screen, and only then is the drawn rectangle read back
to see whether its pixels changed. The first frame is the last change before the screen stays
unchanged for --settle seconds (default 1); drawing wholly inside a --mask rectangle (e.g. a
blinking caret) is not a change. --expect PNG checks that the first program's final picture
contains that image (for wendrel09: render-board's picture of the start-up board).

Memory is read from /proc/PID/smaps_rollup once the screen has settled, for the process and
its descendants: resident (RSS), proportional (PSS) and private dirty; so are the threads, by
name. Prints every run, then per set and program the medians and minima, and the ratios to
the first program: put the reference first. The ratio is the median of each round's ratio, so
that a slow moment, which slows both programs of a round, cancels out; the minimum ratio is of
the two minima."""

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

from build_paths import RELEASE  # noqa: E402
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


def thread_names(pid):
    """The names of the threads of the process and its descendants."""
    names = []
    for process in [pid] + descendants(pid):
        try:
            tasks = list(Path(f"/proc/{process}/task").iterdir())
        except OSError:
            continue
        for task in tasks:
            try:
                names.append((task / "comm").read_text().strip())
            except OSError:
                pass  # ended meanwhile
    return sorted(names)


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
    """(seconds to the first frame, memory, thread names, the settled picture) for one start
    of command."""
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
            threads = thread_names(program.pid)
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
        return last_change - started, memory, threads, picture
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
    parser.add_argument("--sets", type=int, default=1)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--settle", type=float, default=1.0)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--mask", type=rectangle, action="append", default=[], help="X,Y,WIDTH,HEIGHT to ignore")
    parser.add_argument("--wm", action="store_true", help="run openbox on the display")
    parser.add_argument("--expect", help="PNG that the first program's final picture must contain")
    parser.add_argument("--build", default=str(RELEASE), help="where the floor and the game are built")
    parser.add_argument("commands", nargs="*", metavar="COMMAND")
    args = parser.parse_args()
    if args.sets < 1 or args.runs < 1 or args.warmup < 0:
        parser.error("give at least one set and one run, and no negative warm-up")
    if not args.commands:
        args.commands = [shlex.quote(str(Path(args.build) / name)) for name in ("qt-menu-floor", "wendrel09")]
    commands = [shlex.split(c) for c in args.commands]
    if not all(commands):
        parser.error("an empty command line")
    expected = read_png(args.expect) if args.expect else None

    summaries = []
    # Without a session bus, as the times in docs/ were measured (see above).
    with VirtualDisplay(800, 600, window_manager=args.wm, session_bus=False) as display:
        for set_number in range(1, args.sets + 1):
            if args.sets > 1:
                print(f"set {set_number} of {args.sets}", flush=True)
            summaries.append(one_set(display, commands, args, expected))

    print(f"\n{args.runs} runs each{' in each set' if args.sets > 1 else ''}; ratios are to the first program "
          "(the median of the rounds' ratios; min ratio: of the minima); memory in MiB, medians")
    print(f"{'set':>3} {'median ms':>10} {'min ms':>8} {'ratio':>6} {'min ratio':>9} {'threads':>7} {'RSS':>6} {'PSS':>6}"
          f" {'priv.dirty':>10}  program")
    for set_number, summary in enumerate(summaries, 1):
        for i, command in enumerate(args.commands):
            row = summary[i]
            print(f"{set_number:3} {row['median']:10.1f} {row['min']:8.1f} {row['ratio']:6.3f} {row['min ratio']:9.3f}"
                  f" {row['threads']:7g} {row['Rss']:6.1f} {row['Pss']:6.1f} {row['Private_Dirty']:10.1f}  {command}")
    if len(summaries) > 1:
        print(f"\nover the {len(summaries)} sets: the middle set's median and ratio, and the spread (lowest to highest)")
        for i, command in enumerate(args.commands):
            medians = [summary[i]["median"] for summary in summaries]
            ratios = [summary[i]["ratio"] for summary in summaries]
            print(f"{statistics.median(medians):7.1f} ms ({min(medians):.1f}-{max(medians):.1f}),"
                  f" min {min(summary[i]['min'] for summary in summaries):.1f} ms,"
                  f" ratio {statistics.median(ratios):.3f} ({min(ratios):.3f}-{max(ratios):.3f})  {command}")
    for i, command in enumerate(args.commands):
        print(f"threads once settled, last run: {', '.join(summaries[-1][i]['thread names'])}  {command}")


def one_set(display, commands, args, expected):
    """Runs one interleaved set; per program its medians, minimum and ratios to the first."""
    results = {i: {"times": [], "threads": [], **{field: [] for field in MEMORY_FIELDS}} for i in range(len(commands))}
    thread_lists = {}
    for round_number in range(args.warmup + args.runs):
        order = list(range(len(commands)))
        shift = round_number % len(commands)
        for i in order[shift:] + order[:shift]:
            seconds, memory, threads, picture = one_run(display, commands[i], args.mask, args.settle, args.timeout)
            if i == 0 and expected is not None and not picture.contains(expected):
                picture.to_png("startup-final.png")
                sys.exit("the final picture does not contain the expected image (see startup-final.png)")
            counted = round_number >= args.warmup
            label = f"run {round_number - args.warmup + 1}" if counted else "warm-up"
            print(f"{label:8} {seconds * 1000:7.1f} ms  RSS {memory['Rss'] / 1024:5.1f} MiB"
                  f"  PSS {memory['Pss'] / 1024:5.1f}  private dirty {memory['Private_Dirty'] / 1024:5.1f}"
                  f"  threads {len(threads):2}  {args.commands[i]}", flush=True)
            if counted:
                results[i]["times"].append(seconds * 1000)
                results[i]["threads"].append(len(threads))
                thread_lists[i] = threads
                for field in MEMORY_FIELDS:
                    results[i][field].append(memory[field] / 1024)

    first = results[0]["times"]
    summary = []
    for i in range(len(commands)):
        times = results[i]["times"]
        summary.append({
            "median": statistics.median(times), "min": min(times),
            "ratio": statistics.median(t / f for t, f in zip(times, first)), "min ratio": min(times) / min(first),
            "threads": statistics.median(results[i]["threads"]), "thread names": thread_lists[i],
            **{field: statistics.median(results[i][field]) for field in MEMORY_FIELDS}})
    return summary


if __name__ == "__main__":
    main()
