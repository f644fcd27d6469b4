# The scenarios' display on a headless sway: windows from sway's IPC, pixels from grim, input from virtual devices.
"""It answers the questions and takes the input that tools/xdisplay's VirtualDisplay does, so
the same scenarios play the game on native Wayland. Windows are sway's containers (their ids
are sway's), pictures come from wlr-screencopy through grim, the clipboard is read with
wl-paste (wlr-data-control), and the pointer and keyboard are the compositor's virtual ones
(tools/wayland_input.py).

Two things differ from X, and each is handled in the open:
- The compositor draws the pointer into the screen's pixels (a headless output has no cursor
  plane), where X keeps it apart from them. The compositor and the programs therefore get a
  cursor theme whose every pointer is see-through (sway's xcursor_theme, XCURSOR_THEME), so
  that the pictures hold what the programs draw, with the pointer left where the player put
  it, as on X. Moving it aside before each picture instead would send the game pointer
  motion that no player makes.
- Drop-down menus are xdg_popups, which sway lists nowhere; a drop-down is the part of the
  screen below the menu bar that differs from a picture taken before the menu opened."""

import json
import re
import socket
import struct
import subprocess
import time

from compositor import HeadlessSway
from wayland_input import VirtualInput
from xdisplay import DisplayError, Geometry, Image

IPC_COMMAND, IPC_GET_TREE = 0, 4
CURSOR_THEME = "wendrel-see-through"
# The names Qt's Wayland plugin looks pointers up by, the first it tries for each shape.
CURSOR_NAMES = ["left_ptr", "default", "up_arrow", "cross", "wait", "watch", "ibeam", "text", "xterm", "size_ver",
                "size_hor", "size_bdiag", "size_fdiag", "size_all", "blank", "split_v", "split_h", "pointing_hand",
                "pointer", "hand2", "forbidden", "whats_this", "left_ptr_watch", "progress", "openhand",
                "closedhand", "dnd-copy", "dnd-move", "dnd-link", "n-resize", "s-resize", "e-resize", "w-resize",
                "nw-resize", "ne-resize", "sw-resize", "se-resize"]


class SwayDisplay:
    """A headless sway with a session bus for its programs, as a Wayland desktop has."""

    def __init__(self, log_dir):
        self.width, self.height = 1024, 768  # the output compositor.py gives sway
        self.log_dir = log_dir
        self.sway = self.input = self.bus = self.env = None

    def __enter__(self):
        self.sway = HeadlessSway(self.log_dir).__enter__()
        try:
            # In the compositor's home, where sway (not root) may read it too.
            cursors = self.sway.runtime / ".icons"
            _see_through_theme(cursors / CURSOR_THEME)
            self._ipc(IPC_COMMAND, f"seat seat0 xcursor_theme {CURSOR_THEME} 24".encode())
            self.env = self.sway.env(XCURSOR_PATH=str(cursors), XCURSOR_THEME=CURSOR_THEME, XCURSOR_SIZE="24")
            self._start_bus()
            self.input = VirtualInput(self.sway.runtime / self.sway.socket(), self.width, self.height)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        if self.input:
            self.input.close()
        if self.bus and self.bus.poll() is None:
            self.bus.terminate()
            self.bus.wait()
        self.sway.__exit__()
        self.input = self.bus = None

    def _start_bus(self):
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                    env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        address = self.bus.stdout.readline().decode().strip()
        self.bus.stdout.close()
        if not address:
            raise DisplayError(f"dbus-daemon stopped with status {self.bus.wait()} before it said its address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def run(self, args, check=True, timeout=20):
        result = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise DisplayError(f"{args[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    # -- sway's IPC -------------------------------------------------------------------------

    def _ipc(self, kind, payload=b""):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as ipc:
            ipc.connect(str(next(self.sway.runtime.glob("sway-ipc.*.sock"))))
            ipc.sendall(b"i3-ipc" + struct.pack("=II", len(payload), kind) + payload)
            header = _read(ipc, 14)
            length, _ = struct.unpack("=II", header[6:])
            return json.loads(_read(ipc, length))

    def _views(self):
        """The compositor's windows, in the order of its tree."""
        found, nodes = [], [self._ipc(IPC_GET_TREE)]
        while nodes:
            node = nodes.pop(0)
            if node.get("pid"):
                found.append(node)
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def _view(self, window):
        return next((view for view in self._views() if view["id"] == window), None)

    # -- windows ----------------------------------------------------------------------------

    def find_windows(self, name_regex=None):
        pattern = re.compile(name_regex) if name_regex is not None else None
        return [view["id"] for view in self._views()
                if view.get("visible") and (pattern is None or pattern.search(view.get("name") or ""))]

    def title(self, window):
        view = self._view(window)
        return (view.get("name") or "") if view else ""

    def geometry(self, window):
        """The window's inside (what the program draws, without sway's title bar and border)."""
        view = self._view(window)
        if view is None:
            return None
        outer, inner = view["rect"], view["window_rect"]
        return Geometry(outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"],
                        bool(view.get("visible")), False)

    def frame_extents(self, window):
        """(left, right, top, bottom) of sway's border and title bar around the window."""
        view = self._view(window)
        if view is None:
            return (0, 0, 0, 0)
        outer, inner, title = view["rect"], view["window_rect"], view["deco_rect"]
        return (inner["x"], outer["width"] - inner["x"] - inner["width"], inner["y"] + title["height"],
                outer["height"] - inner["y"] - inner["height"])

    def active_window(self):
        return next((view["id"] for view in self._views() if view.get("focused")), None)

    def activate(self, window):
        """Gives the window the focus, as a click on it would."""
        self._ipc(IPC_COMMAND, f"[con_id={window}] focus".encode())

    def place_window(self, window, x, y):
        """Moves the window so that its inside's top left corner is at (x, y)."""
        left, _, top, _ = self.frame_extents(window)
        self._ipc(IPC_COMMAND, f"[con_id={window}] move position {x - left} {y - top}".encode())
        g = self.geometry(window)
        if g is None or (g.x, g.y) != (x, y):
            raise DisplayError(f"sway put the window at {g and (g.x, g.y)}, not at ({x}, {y})")

    def popups(self, without=None, below=0):
        """The drop-down menu on the screen, as {"drop-down": geometry}: the part of the screen
        below the row below that differs from without, a picture of the screen taken before
        the menu opened. It must look the same twice running, so that a menu caught while one
        closes and the next opens is not taken for either."""
        if without is None:
            raise DisplayError("on Wayland a drop-down is found against a picture of the screen without it")
        first = _difference(self.screenshot(), without, below)
        if first is None or _difference(self.screenshot(), without, below) != first:
            return {}
        return {"drop-down": first}

    def screen_without_popups(self):
        return self.screenshot()

    # -- pixels -----------------------------------------------------------------------------

    def screenshot(self, x=0, y=0, width=None, height=None):
        width = self.width if width is None else width
        height = self.height if height is None else height
        result = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"], env=self.env,
                                capture_output=True, timeout=20)
        header = re.match(rb"P6\s(\d+)\s(\d+)\s255\s", result.stdout)
        if result.returncode != 0 or not header or (int(header.group(1)), int(header.group(2))) != (width, height):
            raise DisplayError(f"no screenshot of {width}x{height}+{x}+{y}: {result.stderr.decode(errors='replace').strip()}")
        return Image(width, height, result.stdout[header.end():])

    # -- input ------------------------------------------------------------------------------

    def click(self, x, y, button=1):
        self.input.click(x, y, button)

    def point_and_click(self, x, y, button=1, count=1):
        """Clicks count times at (x, y), 40 ms apart (2 is a double click)."""
        self.input.move((x, y))
        for n in range(count):
            if n:
                time.sleep(0.04)
            self.input.button(button, True)
            self.input.button(button, False)

    def drag(self, start, end, button=1):
        self.input.move(start)
        self.input.button(button, True)
        self.input.move(end)
        self.input.button(button, False)

    def move(self, *points):
        self.input.move(*points)

    def keys(self, *names):
        for name in names:
            self.input.key(name)

    def type(self, text):
        self.input.type(text)

    def give_keys(self, text):
        """Every printable ASCII character has a key of its own already."""
        other = [c for c in text if not " " <= c <= "~"]
        if other:
            raise DisplayError(f"the virtual keyboard types no {other[0]!r}")

    def clipboard_text(self):
        """The clipboard's text, or None while nothing is on it."""
        result = subprocess.run(["wl-paste", "--no-newline"], env=self.env, capture_output=True, timeout=5)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None


def _see_through_theme(folder):
    """An Xcursor theme in which every pointer is one see-through 24-pixel image."""
    (folder / "cursors").mkdir(parents=True, mode=0o755)
    image_type, size = 0xFFFD0002, 24
    # The file's header and table of contents, then the image: its header and ARGB pixels.
    data = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1) + struct.pack("<III", image_type, size, 28)
    data += struct.pack("<9I", 36, image_type, size, 1, size, size, 0, 0, 0) + b"\0" * (4 * size * size)
    for name in CURSOR_NAMES:
        (folder / "cursors" / name).write_bytes(data)
    (folder / "index.theme").write_text(f"[Icon Theme]\nName={CURSOR_THEME}\n")


def _read(sock, size):
    data = b""
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        if not chunk:
            raise DisplayError("sway closed its IPC socket")
        data += chunk
    return data


def _difference(picture, without, below):
    """Geometry of the smallest rectangle holding every pixel at or below row below that
    differs between two pictures of the screen, or None."""
    top = bottom = None
    left, right = picture.width, -1
    for y in range(max(0, below), picture.height):
        a, b = picture.row(y), without.row(y)
        if a == b:
            continue
        top = y if top is None else top
        bottom = y
        bits = int.from_bytes(a, "big") ^ int.from_bytes(b, "big")
        first_byte = len(a) - (bits.bit_length() + 7) // 8
        last_byte = len(a) - 1 - ((bits & -bits).bit_length() - 1) // 8
        left, right = min(left, first_byte // 3), max(right, last_byte // 3)
    if top is None:
        return None
    return Geometry(left, top, right - left + 1, bottom - top + 1, True, True)
