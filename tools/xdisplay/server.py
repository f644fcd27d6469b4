# A private virtual X display with a window manager, and programs launched on it.

import os
import signal
import socket
import subprocess
import time
from pathlib import Path

from .client import Connection, DisplayError

OPENBOX_CONFIG = Path(__file__).resolve().parent / "openbox-rc.xml"


def _lock_holder(number):
    """The process id in display number's lock file, or None."""
    try:
        return int(Path(f"/tmp/.X{number}-lock").read_text().strip())
    except (OSError, ValueError):
        return None


def _in_use(number):
    """Whether display number is held: by a lock file whose process lives (or cannot be read),
    or by a server that answers on the abstract socket. A lock left by a server that died (one
    killed with SIGKILL leaves its lock behind) is free: Xvfb takes such a number over itself,
    seeing that the process in the lock has gone, and removes the old socket file."""
    if Path(f"/tmp/.X{number}-lock").exists():
        holder = _lock_holder(number)
        if holder is None or _alive(holder):
            return True
    return _answers(f"\0/tmp/.X11-unix/X{number}")


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def wait_until(predicate, timeout, interval=0.02, what="condition"):
    """Polls predicate until it returns a true value, which is returned; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise DisplayError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


class VirtualDisplay:
    """An Xvfb on a free display number, with openbox on it unless told otherwise, a session
    bus for its programs unless told otherwise, and one X connection to ask it about windows
    and pixels.

    A desktop has a session bus. Without one, a program that asks for it (Qt does) has
    dbus-launch start one, which outlives the program and is stopped by no one; the display's
    own bus is stopped with the display."""

    def __init__(self, width=1024, height=768, window_manager=True, log_dir=None, session_bus=True):
        self.width, self.height = width, height
        self.window_manager = window_manager
        self.session_bus = session_bus
        self.log_dir = Path(log_dir) if log_dir else None
        self.server = self.wm = self.bus = self.x = None
        self.display = self.env = None

    def __enter__(self):
        """Starts the display, or takes charge of stopping one started already: a second server
        started over the first would leave the first running, with its window manager and bus."""
        if self.server is None:
            self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def _log(self, name):
        if self.log_dir is None:
            return subprocess.DEVNULL
        self.log_dir.mkdir(parents=True, exist_ok=True)
        return open(self.log_dir / name, "ab")

    def start(self):
        number = self._start_server()
        self.display = f":{number}"
        self.env = {k: v for k, v in os.environ.items() if k not in ("XAUTHORITY", "WAYLAND_DISPLAY")}
        self.env["DISPLAY"] = self.display
        if self.session_bus:
            self._start_bus()
        self.x = Connection(self.display)
        if self.window_manager:
            self.wm = subprocess.Popen(
                ["openbox", "--config-file", str(OPENBOX_CONFIG), "--sm-disable"], env=self.env,
                stdin=subprocess.DEVNULL, stdout=self._log("openbox.log"), stderr=subprocess.STDOUT,
                start_new_session=True)
            wait_until(self._window_manager_ready, 10, what="the window manager")

    def _start_bus(self):
        """Starts a dbus-daemon for the display's programs and puts its address in their
        environment; it says the address once it takes connections."""
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"], env=self.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self._log("dbus.log"), start_new_session=True)
        address = self.bus.stdout.readline().decode().strip()
        self.bus.stdout.close()
        if not address:
            raise DisplayError(f"dbus-daemon stopped with status {self.bus.wait()} before it said its address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _window_manager_ready(self):
        """True once openbox runs the display and says it can activate windows, which is what
        xdotool's windowactivate asks of it; an openbox that has stopped is an error at once."""
        if self.wm.poll() is not None:
            raise DisplayError(f"openbox stopped with status {self.wm.returncode}")
        supported = self.x.root.get_full_property(self.x.atom("_NET_SUPPORTED"), 0)
        return supported is not None and self.x.atom("_NET_ACTIVE_WINDOW") in supported.value

    def _start_server(self):
        """Starts Xvfb on a free display number and returns the number once it takes clients.

        Xvfb listens only on the socket file in this machine's /tmp: the abstract local socket
        is shared by every chroot and container on the host, where another test's clients could
        reach it. Clients still try the abstract socket first, so numbers that another server
        answers on there are passed over. The number is claimed with Xvfb's own lock file, as
        -displayfd would not: without the abstract socket it takes over display 0 whoever has it."""
        first = 100 + os.getpid() % 800
        for number in range(first, first + 64):
            if _in_use(number):
                continue
            server = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", f"{self.width}x{self.height}x24",
                 "-nolisten", "tcp", "-nolisten", "local", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=self._log("xvfb.log"), stderr=subprocess.STDOUT,
                start_new_session=True)
            deadline = time.monotonic() + 10
            while server.poll() is None and time.monotonic() < deadline:
                # The server that answers must be this one: Xvfb writes its process id into the
                # lock it holds, and another server that took the number first keeps its own.
                if _answers(f"/tmp/.X11-unix/X{number}") and _lock_holder(number) == server.pid:
                    self.server = server
                    return number
                time.sleep(0.01)
            end_process(server)  # another server took the number first, or this one is stuck
        raise DisplayError("Xvfb did not start on any of the display numbers tried")

    def stop(self):
        if self.x is not None:
            self.x.close()
        for proc in (self.wm, self.bus, self.server):
            end_process(proc)
        self.wm = self.bus = self.server = self.x = None

    # -- input through xdotool, which maps characters to the keys that type them ----------

    def run(self, args, check=True, timeout=20):
        result = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise DisplayError(f"{args[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    def xdotool(self, *commands, timeout=60):
        """One xdotool invocation with a chain of commands, e.g. ("mousemove", 1, 2, "click", 1)."""
        self.run(["xdotool", *map(str, commands)], timeout=timeout)

    # The input every display kind offers (tests/e2e/sway_display.py on Wayland), in screen pixels.

    def point_and_click(self, x, y, button=1, count=1):
        """Clicks count times at (x, y), 40 ms apart (2 is a double click)."""
        self.xdotool("mousemove", x, y, "click", "--repeat", count, "--delay", 40, button)

    def drag(self, start, end, button=1):
        """Presses at start and releases at end."""
        # The pauses let the server deliver each button event before the pointer moves on.
        self.xdotool("mousemove", *start, "sleep", "0.05", "mousedown", button, "sleep", "0.05",
                     "mousemove", *end, "sleep", "0.05", "mouseup", button, "sleep", "0.05")

    def move(self, *points):
        """Moves the pointer through each point in turn."""
        self.xdotool(*sum((["mousemove", x, y] for x, y in points), []))

    def keys(self, *names):
        """Presses and releases each key, xdotool's names with modifiers: "Return", "ctrl+c"."""
        self.xdotool("key", "--delay", 30, *names)

    def type(self, text):
        """Types text character by character."""
        self.give_keys(text)
        self.xdotool("type", "--delay", 30, "--", text)

    def activate(self, window):
        """Asks the window manager to give the window the focus and waits until it has."""
        self.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)

    def clipboard_text(self):
        """The clipboard's text, or None while it has no owner."""
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True,
                                timeout=5)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None

    # -- what the X connection answers ------------------------------------------------------

    def find_windows(self, name_regex=None):
        return self.x.find_windows(name_regex)

    def title(self, window):
        return self.x.title(window)

    def geometry(self, window):
        return self.x.geometry(window)

    def frame_extents(self, window):
        return self.x.frame_extents(window)

    def active_window(self):
        return self.x.active_window()

    def popups(self, without=None, below=0):
        """The drop-down menus and other windows that bypass the window manager; X lists them,
        so the picture and row that Wayland's display needs are not."""
        return self.x.popups()

    def screen_without_popups(self):
        return None

    def screenshot(self, x=0, y=0, width=None, height=None):
        return self.x.screenshot(x, y, width, height)

    def click(self, x, y, button=1):
        self.x.click(x, y, button)

    def give_keys(self, text):
        self.x.give_keys(text)

    def set_resources(self, text):
        self.x.set_resources(text)


def _answers(address):
    """True when an X server accepts connections on this local socket."""
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(address)
        return True
    except OSError:
        return False
    finally:
        probe.close()


def end_process(proc):
    """Asks a process to end, and ends it if it has not within 5 s."""
    if proc is not None and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Program:
    """A program launched on the display from a command line, in its own process group."""

    def __init__(self, display, command, log_path=None):
        self.display = display
        self.command = list(command)
        log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        self.started = time.monotonic()
        self.proc = subprocess.Popen(self.command, env=display.env, stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        if log_path:
            log.close()

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise DisplayError(f"the program did not end within {timeout:.0f} s") from None

    def stop(self):
        """Ends the program's process group, which only it and its children are in: asked
        first, all of it, so that a helper the program started ends what it started in turn
        (dbus-launch stops the bus it launched), and only what is still there 3 s later is
        killed. A group whose leader has ended already is asked the same way."""
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except (ProcessLookupError, PermissionError):
            pass
        deadline = time.monotonic() + 3
        while _group_alive(self.proc.pid) and time.monotonic() < deadline:
            if self.proc.poll() is None:
                try:
                    self.proc.wait(timeout=0.02)
                except subprocess.TimeoutExpired:
                    pass
            else:
                time.sleep(0.02)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        self.proc.wait()


def _group_alive(group):
    """Whether any process is still in the process group (a leader that has ended but has not
    been waited for counts, as the group's id stays taken until then)."""
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
