# The private display the scenarios run on: display numbers left locked by dead servers are reused.
import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

from xdisplay import VirtualDisplay  # noqa: E402


def test_locks_of_dead_servers_are_taken_over():
    """A server killed with SIGKILL leaves its lock file behind. Every number this process would
    try gets such a lock (where none is), and the display still starts, on one of them."""
    dead = subprocess.Popen(["true"])
    dead.wait()
    first = 100 + os.getpid() % 800
    made = []
    try:
        for number in range(first, first + 64):
            lock = Path(f"/tmp/.X{number}-lock")
            try:
                with open(lock, "x") as file:
                    file.write(f"{dead.pid:10d}\n")  # as Xvfb writes its own
            except FileExistsError:
                continue
            made.append(lock)
        assert made, "every display number tried is locked already"
        with VirtualDisplay(window_manager=False) as display:
            number = int(display.display[1:])
            assert first <= number < first + 64, f"the display started on {display.display}, not a number tried"
            lock = Path(f"/tmp/.X{number}-lock")
            assert int(lock.read_text()) == display.server.pid, "the lock does not name the display's server"
    finally:
        for lock in made:
            try:
                if int(lock.read_text()) == dead.pid:
                    lock.unlink()
            except (OSError, ValueError):
                pass
