# A private virtual X display with a window manager, and the X tools that look at and drive it.
"""Everything here talks to the X server through the ordinary command-line tools (xdotool,
xwininfo, xprop, ImageMagick's import), so nothing depends on the toolkit of the program under
test: the same calls work for a Qt program and for a Windows program under Wine."""

import os
import re
import signal
import subprocess
import time
import zlib
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
OPENBOX_CONFIG = HERE / "openbox-rc.xml"


class HarnessError(Exception):
    """Something on the test display did not behave; the message says what was expected."""


def wait_until(predicate, timeout, interval=0.02, what="condition"):
    """Polls predicate until it returns a true value, which is returned; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------
# Images: 8-bit RGB, rows from the top, the layout of PPM (P6) and of the game's own images.


@dataclass
class Image:
    width: int
    height: int
    pixels: bytes  # width * height * 3

    def crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.pixels[start : start + width * 3])
        return Image(width, height, b"".join(rows))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def row(self, y):
        return self.pixels[y * self.width * 3 : (y + 1) * self.width * 3]

    def differing_pixels(self, other):
        """The number of pixels that differ (all if the sizes differ) and the first of them."""
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height, None
        if self.pixels == other.pixels:
            return 0, None
        count, first = 0, None
        a, b = self.pixels, other.pixels
        for y in range(self.height):
            if self.row(y) == other.row(y):
                continue
            for x in range(self.width):
                i = (y * self.width + x) * 3
                if a[i : i + 3] != b[i : i + 3]:
                    count += 1
                    if first is None:
                        first = (x, y)
        return count, first

    def to_png(self, path):
        raw = b"".join(b"\0" + self.row(y) for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return len(data).to_bytes(4, "big") + body + zlib.crc32(body).to_bytes(4, "big")

        header = self.width.to_bytes(4, "big") + self.height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
        Path(path).write_bytes(
            b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
        )


def parse_ppm(data):
    """Decodes a binary PPM (P6) with 8-bit samples."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise HarnessError(f"not an 8-bit PPM: {fields!r}")
    width, height = int(fields[1]), int(fields[2])
    pos += 1  # the single blank after the maximum value
    pixels = data[pos : pos + width * height * 3]
    if len(pixels) != width * height * 3:
        raise HarnessError("truncated PPM")
    return Image(width, height, pixels)


def read_png(path):
    """Decodes a non-interlaced 8-bit RGB or RGBA PNG (alpha dropped), such as render-board
    writes and the game's art is stored in."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise HarnessError(f"{path}: not a PNG")
    pos, idat, width, height, channels = 8, [], 0, 0, 3
    while pos < len(data):
        length = int.from_bytes(data[pos : pos + 4], "big")
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] not in (2, 6) or body[12] != 0:
                raise HarnessError(f"{path}: not a plain 8-bit RGB or RGBA PNG")
            channels = 3 if body[9] == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
    raw = zlib.decompress(b"".join(idat))
    bpp, stride = channels, width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = previous[i], previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line) if channels == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
        previous = line
    return Image(width, height, b"".join(rows))


# ---------------------------------------------------------------------------------------------
# The display.


@dataclass
class Geometry:
    x: int  # absolute position of the window's inside on the screen
    y: int
    width: int
    height: int
    viewable: bool
    override_redirect: bool


class VirtualDisplay:
    """An Xvfb on the first free display number (-displayfd) with openbox running on it."""

    def __init__(self, width=1024, height=768, window_manager=True, log_dir=None, server_options=()):
        self.width, self.height = width, height
        self.server_options = list(server_options)
        self.window_manager = window_manager
        self.log_dir = Path(log_dir) if log_dir else None
        self.server = None
        self.wm = None
        self.env = None

    def __enter__(self):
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
        # Only the socket file in this machine's /tmp: the abstract local socket is shared by
        # every chroot and container on the host, where another test's clients could reach it.
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.width}x{self.height}x24",
             "-nolisten", "tcp", "-nolisten", "local", "-noreset", *self.server_options],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log("xvfb.log"),
            stderr=subprocess.STDOUT, start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.server.poll() is not None:
                os.close(read_end)
                self.stop()
                raise HarnessError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items() if k not in ("XAUTHORITY", "WAYLAND_DISPLAY")}
        self.env["DISPLAY"] = self.display
        if self.window_manager:
            self.wm = subprocess.Popen(
                ["openbox", "--config-file", str(OPENBOX_CONFIG), "--sm-disable"], env=self.env,
                stdin=subprocess.DEVNULL, stdout=self._log("openbox.log"), stderr=subprocess.STDOUT,
                start_new_session=True)
            wait_until(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                       check=False), 10, what="the window manager")

    def stop(self):
        for proc in (self.wm, self.server):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.wm = self.server = None

    # -- running the X tools --------------------------------------------------------------

    def run(self, args, check=True, timeout=20, binary=False, input=None):
        result = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout, input=input)
        if check and result.returncode != 0:
            raise HarnessError(f"{args[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace').strip()}")
        return result.stdout if binary else result.stdout.decode(errors="replace")

    def xdotool(self, *commands, timeout=60):
        """One xdotool invocation with a chain of commands, e.g. ("mousemove", 1, 2, "click", 1)."""
        self.run(["xdotool", *map(str, commands)], timeout=timeout)

    # -- windows ----------------------------------------------------------------------------

    def find_windows(self, name_regex=None, pid=None):
        """Visible windows whose title matches name_regex (and with _NET_WM_PID pid if given)."""
        args = ["xdotool", "search", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", str(pid)]
        if name_regex is not None:
            args += ["--name", name_regex]
        out = self.run(args, check=False)
        return [int(w) for w in out.split()]

    def title(self, window):
        return self.run(["xdotool", "getwindowname", str(window)], check=False).rstrip("\n")

    def geometry(self, window):
        out = self.run(["xwininfo", "-id", str(window)], check=False)
        values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(.*)$", out, re.M))
        if "Width" not in values:
            return None
        return Geometry(int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                        int(values["Width"]), int(values["Height"]),
                        values.get("Map State") == "IsViewable",
                        values.get("Override Redirect State") == "yes")

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame around the window."""
        out = self.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        numbers = re.findall(r"\d+", out.partition("=")[2])
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def all_visible_windows(self):
        return set(self.find_windows(""))

    # -- pixels -----------------------------------------------------------------------------

    def screenshot(self, x=0, y=0, width=None, height=None):
        """The screen's pixels in a rectangle, as the viewer sees them."""
        width = self.width if width is None else width
        height = self.height if height is None else height
        data = self.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                         "-depth", "8", "ppm:-"], binary=True)
        image = parse_ppm(data)
        if (image.width, image.height) != (width, height):
            raise HarnessError(f"screenshot of {width}x{height}+{x}+{y} came back {image.width}x{image.height}")
        return image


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
            raise HarnessError(f"the program did not end within {timeout:.0f} s") from None

    def stop(self):
        """Ends the program's process group, which only it and its children are in."""
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(timeout=3)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        else:
            # The leader is gone; helpers it left in its group go too.
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
