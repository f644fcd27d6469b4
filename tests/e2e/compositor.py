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

CONFIG = """output HEADLESS-1 resolution 1024x768
xwayland disable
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
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.kill()
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)
