# A private headless Wayland compositor (sway with wlroots' headless back-end) for the game to start on.
"""sway refuses to run as root, so under root it runs as nobody, in a runtime directory of
its own that root's clients reach anyway. It offers no Xwayland, so a client that opened
an X connection would fail rather than start an X server."""

import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from xdisplay import end_process

# Alt+F4 closes the focused window, as on the X test display (openbox-rc.xml binds it there);
# sway's own default configuration closes with Super+Shift+Q and binds no Alt+F4.
CONFIG = """output HEADLESS-1 resolution 1024x768
xwayland disable
bindsym Mod1+F4 kill
"""


class HeadlessSway:
    def __init__(self, log_dir):
        self.log_dir = Path(log_dir)
        self.proc = None
        self.runtime = None

    def __enter__(self):
        self.runtime = Path(tempfile.mkdtemp(prefix="wendrel-wayland-"))
        (self.runtime / "sway.config").write_text(CONFIG)
        command = ["sway", "-c", str(self.runtime / "sway.config")]
        if os.geteuid() == 0:
            shutil.chown(self.runtime, "nobody", "nogroup")
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]
        os.chmod(self.runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.runtime),
               "XDG_RUNTIME_DIR": str(self.runtime), "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.log_dir.mkdir(parents=True, exist_ok=True)
        with open(self.log_dir / "sway.log", "ab") as log:
            self.proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + 10
        while not (self.socket() and list(self.runtime.glob("sway-ipc.*.sock"))):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise RuntimeError(f"sway did not start; see {self.log_dir / 'sway.log'}")
            time.sleep(0.02)
        return self

    def socket(self):
        found = sorted(self.runtime.glob("wayland-[0-9]"))
        return found[0].name if found else None

    def env(self, **changes):
        """The environment of a Wayland session on this compositor, with X nowhere."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM")}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), WAYLAND_DISPLAY=self.socket(), XDG_SESSION_TYPE="wayland")
        env.update(changes)
        return env

    def windows(self):
        """The titles and app ids of the compositor's windows."""
        ipc = str(next(self.runtime.glob("sway-ipc.*.sock")))
        tree = json.loads(subprocess.run(["swaymsg", "-s", ipc, "-t", "get_tree"], capture_output=True,
                                         text=True, timeout=10, check=True).stdout)
        found, nodes = [], [tree]
        while nodes:
            node = nodes.pop()
            if node.get("app_id") or node.get("window_properties"):
                found.append((node.get("name"), node.get("app_id")))
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def kill(self):
        """The compositor goes away at once, as when it crashes."""
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def __exit__(self, *exc):
        end(self.proc, self.runtime)


class NestedWeston:
    """weston, the Wayland reference compositor with its desktop shell, whose one output is a
    window on a virtual X display (its X11 back-end). It leaves the decorations to its clients,
    so Qt draws them itself, and it takes its seat's pointer and keyboard from that X window:
    xdotool on the display gives the compositor real input, which its headless back-end has
    none of. The output sits at the display's top left and is smaller than the display, so
    the pointer can come in from outside: weston places the pointer where it enters and moves
    it by the motions after that."""

    def __init__(self, display, log_dir, width=1024, height=768):
        self.display = display
        self.log_dir = Path(log_dir)
        self.width, self.height = width, height
        self.proc = None
        self.runtime = None

    def __enter__(self):
        self.runtime = Path(tempfile.mkdtemp(prefix="wendrel-weston-"))
        os.chmod(self.runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.runtime),
               "XDG_RUNTIME_DIR": str(self.runtime), "DISPLAY": self.display.display}
        # No idle time: the shell would otherwise blank and lock the screen after five minutes.
        command = ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={self.width}",
                   f"--height={self.height}", "--socket=wayland-1", "--no-config", "--idle-time=0"]
        self.log_dir.mkdir(parents=True, exist_ok=True)
        with open(self.log_dir / "weston.log", "ab") as log:
            self.proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, start_new_session=True)
        # Ready once its output is on the display and its socket takes clients.
        deadline = time.monotonic() + 10
        while not ((self.runtime / "wayland-1").exists() and self.display.find_windows("^Weston Compositor")):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise RuntimeError(f"weston did not start; see {self.log_dir / 'weston.log'}")
            time.sleep(0.02)
        return self

    def env(self, **changes):
        """The environment of a Wayland session on this compositor, with X nowhere."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM")}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), WAYLAND_DISPLAY="wayland-1", XDG_SESSION_TYPE="wayland")
        env.update(changes)
        return env

    def screenshot(self):
        """What the compositor's output shows."""
        return self.display.screenshot(0, 0, self.width, self.height)

    def point(self, x, y):
        """Moves the compositor's pointer to (x, y) on its output: in from outside the output,
        so that it enters there."""
        self.display.xdotool("mousemove", self.width + 20, self.height + 20, "sleep", 0.1, "mousemove", x, y,
                             "sleep", 0.1)

    def click(self, x, y):
        """Clicks at (x, y) on the output; the pointer then goes to the output's bottom right
        corner, out of the way: weston draws it into what its output shows."""
        self.point(x, y)
        self.display.xdotool("mousedown", 1, "sleep", 0.05, "mouseup", 1, "sleep", 0.05)
        self.point(self.width - 4, self.height - 4)

    def keys(self, *names):
        self.display.xdotool("key", "--delay", 30, *names)

    def __exit__(self, *exc):
        end(self.proc, self.runtime)


def end(proc, runtime):
    """Ends a compositor as any program on the display is ended, and removes its runtime
    directory."""
    end_process(proc)
    if runtime:
        shutil.rmtree(runtime, ignore_errors=True)
