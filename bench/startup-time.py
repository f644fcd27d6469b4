#!/usr/bin/env python3
# Start-up benchmark for any desktop game: launch to first complete frame, and resident memory.
"""usage: bench/startup-time [--runs N] [--warmup N] [--settle S] [--wm] [--expect PNG] COMMAND...

Starts COMMAND on a private Xvfb (800 x 600, 24 bits; no window manager unless --wm) again and
again. For each run it grabs the whole screen straight from the X server every ~1.5 ms and
takes the time from launch to the grab at which the screen first showed its final picture:
the one that then stays unchanged for --settle seconds (default 1). This needs no knowledge of
the game, so other games can be measured the same way; --expect PNG also checks that the final
picture contains that image (for wendrel09: render-board's picture of the start-up board).
Resident memory is VmRSS from /proc once the picture has settled, for the launched process and
for it with all its descendants. Prints every run and then the medians."""

import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "bench" / "startup"))

from xgrab import ScreenGrabber, to_rgb  # noqa: E402
from xsession import Image, VirtualDisplay, read_png  # noqa: E402


def resident_kib(pid, field="VmRSS"):
    """A memory figure of /proc/PID/status in KiB: VmRSS, or RssAnon for the private part."""
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith(field + ":"):
                return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def descendants(pid):
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry.name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def contains(picture, needle):
    first = needle.row(0)
    for y in range(picture.height - needle.height + 1):
        start = picture.row(y).find(first)
        while start != -1:
            if start % 3 == 0:
                x = start // 3
                if all(picture.row(y + j)[x * 3 : (x + needle.width) * 3] == needle.row(j) for j in range(needle.height)):
                    return True
            start = picture.row(y).find(first, start + 1)
    return False


def one_run(display, command, settle, timeout):
    grabber = ScreenGrabber(display.display)
    blank = grabber.grab()
    started = time.monotonic()
    game = subprocess.Popen(command, env=display.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        last, last_change, grabs = blank, None, 0
        while True:
            frame = grabber.grab()
            now = time.monotonic()
            grabs += 1
            if frame != last:
                last, last_change = frame, now
            elif last_change is not None and now - last_change >= settle:
                break
            if now - started > timeout:
                raise RuntimeError(f"the screen did not settle within {timeout} s")
            if game.poll() is not None:
                raise RuntimeError(f"the program ended with exit code {game.returncode}")
        rss = resident_kib(game.pid)
        anon = resident_kib(game.pid, "RssAnon")
        tree = rss + sum(resident_kib(child) for child in descendants(game.pid))
        period = (now - started) / grabs
        picture = Image(grabber.width, grabber.height, to_rgb(last, grabber.width, grabber.height))
        return last_change - started, period, rss, anon, tree, picture
    finally:
        grabber.close()
        try:
            os.killpg(game.pid, 15)
        except ProcessLookupError:
            pass
        game.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--settle", type=float, default=1.0)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--wm", action="store_true", help="run openbox on the display")
    parser.add_argument("--expect", help="PNG that the final picture must contain")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command or args.runs < 1:
        parser.error("give a command line and at least one run")
    expected = read_png(args.expect) if args.expect else None

    times, rss_values, tree_values = [], [], []
    with VirtualDisplay(800, 600, window_manager=args.wm) as display:
        for run in range(args.warmup + args.runs):
            seconds, period, rss, anon, tree, picture = one_run(display, args.command, args.settle, args.timeout)
            if expected is not None and not contains(picture, expected):
                picture.to_png("startup-final.png")
                sys.exit("the final picture does not contain the expected image (see startup-final.png)")
            label = "warm-up" if run < args.warmup else f"run {run - args.warmup + 1}"
            print(f"{label:8} first frame {seconds * 1000:7.1f} ms (grab every {period * 1000:.1f} ms)"
                  f"  VmRSS {rss / 1024:5.1f} MiB (private {anon / 1024:4.1f}), with children {tree / 1024:5.1f} MiB",
                  flush=True)
            if run >= args.warmup:
                times.append(seconds)
                rss_values.append(rss)
                tree_values.append(tree)
            time.sleep(0.2)
    print(f"median of {args.runs}: first frame {statistics.median(times) * 1000:.1f} ms "
          f"(min {min(times) * 1000:.1f}, max {max(times) * 1000:.1f}), "
          f"VmRSS {statistics.median(rss_values) / 1024:.1f} MiB, "
          f"with children {statistics.median(tree_values) / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
