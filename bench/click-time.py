#!/usr/bin/python3
# Click benchmark for desktop programs: from a button's release to the repaint on the screen.
"""usage: bench/click-time.py [--sets N] [--clicks N] [--wm] [--build DIR] [COMMAND...]

Each COMMAND is one argument, a command line split as a shell would. Without a COMMAND it
times the Qt game against its floor, both from --build (default build/release): xcb-put-floor,
a bare xcb window that puts one square on the screen for each click, then wendrel09.

Each program runs on a private Xvfb of its own (800 x 600, 24 bits; no window manager unless
--wm) and must show a window with an inside of 672 x 544, the game's, whose canvas begins 20
pixels down. Once the screens have settled, the programs are clicked in turn, one click each,
until each has had --clicks timed clicks (default 200), so that a busy moment of the machine
falls on all of them alike. The clicks go to the middles of squares of the board's middle row,
each square four times in a row: a piece turned four times is as it was, so the puzzle is never
solved by the benchmark. A square whose click changes nothing (a piece that looks the same
turned) is passed over.

A click is an XTest press, delivered before the release is sent; the time is from sending the
release to the X DAMAGE report of the first changed pixels. Nothing polls the server. --sets N
(default 1) does all that N times over, each set with a fresh start of each program.
Prints the median, the minimum and the 90th percentile in milliseconds per program and set, and
the ratio of the medians to the first program's."""

import argparse
import os
import shlex
import signal
import statistics
import subprocess
import sys
import time
from contextlib import ExitStack
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))

from Xlib import X  # noqa: E402
from Xlib.ext import ge, xinput  # noqa: E402
from build_paths import RELEASE  # noqa: E402
from xdisplay import Connection, VirtualDisplay  # noqa: E402
from xdisplay.damage import ScreenChanges  # noqa: E402

WINDOW_SIZE = (672, 544)
CANVAS_TOP = 20
SQUARE = 42
ROW = 5  # the board's middle row
NO_CHANGE = 0.25  # seconds after which a click has changed nothing


def settle(changes, seconds, timeout):
    """Waits until the screen has drawn something and then stayed unchanged for seconds."""
    deadline, last = time.monotonic() + timeout, None
    while True:
        now = time.monotonic()
        if last is not None and now - last >= seconds:
            return
        if now > deadline:
            raise SystemExit("the program did not settle")
        arrived = changes.wait(min(0.1, (last + seconds - now) if last else deadline - now))
        last = arrived or last


def find_window(connection):
    """The top-left corner of the inside of the viewable window of the game's size."""
    for window in connection.find_windows():
        g = connection.geometry(window)
        if g and (g.width, g.height) == WINDOW_SIZE and not g.override_redirect:
            return g.x, g.y
    raise SystemExit("no window with an inside of 672 x 544")


class Clicker:
    """Sends XTest clicks over a connection of its own and waits for the presses to arrive."""

    def __init__(self, display_name):
        self.x = Connection(display_name)
        d = self.x.display
        if not d.has_extension("XInputExtension") or not d.has_extension("XTEST"):
            raise SystemExit("the X server lacks the XInput or XTEST extension")
        xinput.XIQueryVersion(display=d.display, opcode=d.display.get_extension_major(xinput.extname),
                              major_version=2, minor_version=2)
        self.x.root.xinput_select_events([(xinput.AllMasterDevices, xinput.RawButtonPressMask)])

    def press(self, x, y):
        """Presses the left button at (x, y) and returns once the server has delivered it."""
        d = self.x.display
        while d.pending_events():
            d.next_event()
        self.x.root.warp_pointer(x, y)
        d.xtest_fake_input(X.ButtonPress, 1)
        d.flush()
        while True:
            event = d.next_event()
            if event.type == ge.GenericEventCode and getattr(event, "evtype", None) == xinput.RawButtonPress:
                return

    def release(self):
        """Releases the button; the time.monotonic() at which the release went to the server."""
        self.x.display.xtest_fake_input(X.ButtonRelease, 1)
        sent = time.monotonic()
        self.x.display.flush()
        return sent

    def close(self):
        self.x.close()


class Board:
    """One started program on a display of its own, clicked one square at a time."""

    def __init__(self, display, command):
        self.display, self.command = display, command
        self.changes = ScreenChanges(display.x)
        self.clicker = Clicker(display.display)
        self.program = subprocess.Popen(command, env=display.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        settle(self.changes, 0.5, 30)
        self.left, self.top = find_window(display.x)
        self.times, self.column, self.turns, self.passed_over = [], 0, 0, 0

    def click(self):
        """One click on the current square; its time goes to self.times unless it changed
        nothing on the screen."""
        if self.program.poll() is not None:
            raise SystemExit(f"{shlex.join(self.command)}: ended with exit code {self.program.returncode}")
        x = self.left + self.column * SQUARE + SQUARE // 2
        y = self.top + CANVAS_TOP + ROW * SQUARE + SQUARE // 2
        self.clicker.press(x, y)
        # Whatever the press draws (nothing, in the game) is over before the release.
        while self.changes.wait(0.02) is not None:
            pass
        sent = self.clicker.release()
        arrived = self.changes.wait(NO_CHANGE)
        self.turns += 1
        if arrived is None:
            self.passed_over += 1
            if self.passed_over > 64:
                raise SystemExit(f"{shlex.join(self.command)}: clicks change nothing on the screen")
            self.turns = 4  # this piece looks the same turned, and is as it was
        else:
            self.times.append((arrived - sent) * 1000)
            # The rest of the repaint, if it came in more than one piece, is not the next click's.
            while self.changes.wait(0.02) is not None:
                pass
        if self.turns == 4:
            self.column, self.turns = (self.column + 1) % (WINDOW_SIZE[0] // SQUARE), 0

    def close(self):
        try:
            os.killpg(self.program.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.program.wait()
        self.clicker.close()
        self.changes.close()


def one_set(commands, clicks, window_manager):
    """Starts every program, each on a display of its own, and clicks them in turn, one click
    each, until each has clicks timed clicks; the times of each, in milliseconds."""
    with ExitStack() as stack:
        boards = []
        for command in commands:
            display = stack.enter_context(VirtualDisplay(800, 600, window_manager=window_manager))
            board = Board(display, command)
            stack.callback(board.close)
            boards.append(board)
        while any(len(board.times) < clicks for board in boards):
            for board in boards:
                if len(board.times) < clicks:
                    board.click()
        return [board.times for board in boards]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sets", type=int, default=1)
    parser.add_argument("--clicks", type=int, default=200)
    parser.add_argument("--wm", action="store_true", help="run openbox on the display")
    parser.add_argument("--build", default=str(RELEASE), help="where the floor and the game are built")
    parser.add_argument("commands", nargs="*", metavar="COMMAND")
    args = parser.parse_args()
    if args.sets < 1 or args.clicks < 1:
        parser.error("give at least one set and one click")
    if not args.commands:
        args.commands = [shlex.quote(str(Path(args.build) / name)) for name in ("xcb-put-floor", "wendrel09")]
    commands = [shlex.split(c) for c in args.commands]
    if not all(commands):
        parser.error("an empty command line")

    rows = []
    for set_number in range(1, args.sets + 1):
        for i, times in enumerate(one_set(commands, args.clicks, args.wm)):
            times.sort()
            rows.append((set_number, i, statistics.median(times), times[0], times[int(len(times) * 0.9)]))
            print(f"set {set_number}: median {rows[-1][2]:.3f} ms  {args.commands[i]}", flush=True)
    print(f"\n{args.clicks} clicks each; release to repaint in ms; ratio of the medians to the first program's")
    print(f"{'set':>3} {'median':>7} {'min':>7} {'90%':>7} {'ratio':>6}  program")
    firsts = {s: m for s, i, m, _, _ in rows if i == 0}
    for set_number, i, median, low, high in sorted(rows):
        print(f"{set_number:3} {median:7.3f} {low:7.3f} {high:7.3f} {median / firsts[set_number]:6.2f}  {args.commands[i]}")
    if args.sets > 1:
        for i, command in enumerate(args.commands):
            medians = [m for _, j, m, _, _ in rows if j == i]
            print(f"over the sets: median {statistics.median(medians):.3f} ms ({min(medians):.3f}-{max(medians):.3f}),"
                  f" min {min(low for _, j, _, low, _ in rows if j == i):.3f} ms  {command}")


if __name__ == "__main__":
    main()
