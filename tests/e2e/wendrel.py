# The running game as a player meets it: its window, canvas, menus, boxes and seed dialog.
"""Works for any build of the game (the Qt one, or the Windows one under Wine): windows are
found by their titles, the canvas by the picture on it, and menu items by the keyboard, never
by toolkit-specific names."""

import json
import re
import shlex
import subprocess
import time
from pathlib import Path

import pytest

from xdisplay import DisplayError, Program, read_png, wait_until

# The tables and facts every end-to-end suite shares (see its "about" lines).
SCENARIOS = json.loads((Path(__file__).resolve().parents[1] / "scenarios.json").read_text(encoding="utf-8"))
_CONSTANTS = SCENARIOS["constants"]
GAME_TITLE = _CONSTANTS["game_title"]
CANVAS_WIDTH, CANVAS_HEIGHT = _CONSTANTS["canvas"]
BOARD_HEIGHT = _CONSTANTS["board_height"]
TILE = _CONSTANTS["tile"]
SEED_DIALOG = _CONSTANTS["seed_dialog"]
START_SEED = _CONSTANTS["start_seed"]
NEXT_SEED = _CONSTANTS["next_seed"]
FIRST_TITLE_X = 12  # from the menu bar's left end: on the first title, "Game", whatever the theme


def qt_game_command(request, why_not_windows):
    """The --game command line, for a test of what only the Linux game does through Qt; with
    the Windows game the test is skipped for the reason given."""
    command = shlex.split(request.config.getoption("--game"))
    if any("wine" in Path(part).name for part in command):
        pytest.skip(why_not_windows)
    return command


def title_for(seed_hex):
    return f"{GAME_TITLE} seed:${seed_hex}"


def centre(column, row):
    """The canvas pixel a click on square (column, row) lands on."""
    return (column * TILE + TILE // 2, row * TILE + TILE // 2)


MARKER = centre(*_CONSTANTS["marker"])


def scenario_rows(table):
    """The rows of one of the shared tables that the desktop game can play."""
    return [row for row in SCENARIOS[table] if "desktop" in row.get("only", ["desktop"])]


def answer_text(answer):
    """A seed answer of the shared table as text: None keeps the default, a repeat is spelt out."""
    if isinstance(answer, dict):
        return answer["repeat"] * answer["times"] + answer["then"]
    return answer


class Renderer:
    """render-board, with every picture it makes kept in a cache directory."""

    def __init__(self, program, cache_dir):
        self.program = program
        self.cache_dir = Path(cache_dir)
        self.cache_dir.mkdir(parents=True, exist_ok=True)
        self._cache = {}

    def render(self, seed=None, clicks=(), solve=False):
        """(image, title, boxes) of the game after entering seed and making the clicks."""
        key = (seed, tuple(clicks), solve)
        if key in self._cache:
            return self._cache[key]
        out = self.cache_dir / f"render-{len(self._cache)}.png"
        clicks_file = self.cache_dir / f"render-{len(self._cache)}.clicks"
        clicks_file.write_text("".join(f"{x},{y}\n" for x, y in clicks))
        args = [self.program] + ([seed] if seed else []) + (["--solve"] if solve else [])
        args += ["--clicks-file", str(clicks_file), "-o", str(out)]
        result = subprocess.run(args, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise DisplayError(f"render-board failed: {result.stderr.strip()}")
        title, boxes = None, []
        for line in result.stdout.splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "title":
                title = rest
            elif kind == "box":
                boxes.append(rest)
        self._cache[key] = (read_png(out), title, boxes)
        return self._cache[key]

    def about_text(self):
        """The About box's text, lines joined with "|"."""
        out = subprocess.run([self.program, "--about"], capture_output=True, text=True, timeout=30, check=True).stdout
        return next(line[len("box About: "):] for line in out.splitlines() if line.startswith("box About: "))

    def solution(self, seed=None):
        args = [self.program] + ([seed] if seed else []) + ["--print-solution"]
        out = subprocess.run(args, capture_output=True, text=True, timeout=30, check=True).stdout
        return [tuple(int(v) for v in line.split(",")) for line in out.split()]


class Game:
    """One run of the game under test, from launch until it is stopped."""

    def __init__(self, display, command, renderer, log_path=None, start_timeout=20, scale=1):
        self.display = display
        self.renderer = renderer
        # Device pixels per canvas pixel: on a scaled desktop a canvas pixel shows as a square
        # of scale x scale screen pixels, all alike. Screen positions and sizes (inside(),
        # menu_height) are in screen pixels; canvas ones in canvas pixels.
        self.scale = scale
        self.program = Program(display, command, log_path)
        self._without_menus = None
        self.window = wait_until(self._find_main_window, start_timeout, interval=0.05,
                                 what="the game's main window")
        self.menu_height = self._locate_canvas(start_timeout)

    # -- the main window and its canvas ---------------------------------------------------

    def _find_main_window(self):
        if not self.program.running():
            raise DisplayError(f"the game ended at start-up with exit code {self.program.proc.returncode}")
        for window in self.display.find_windows("^" + re.escape(GAME_TITLE)):
            geometry = self.display.geometry(window)
            if (geometry and geometry.viewable and not geometry.override_redirect
                    and geometry.width == CANVAS_WIDTH * self.scale):
                return window
        return None

    def _locate_canvas(self, timeout):
        """The canvas's distance below the top of the window's inside, i.e. the menu bar's height.

        The game starts on a known board, so the canvas is found where that picture is. If it
        never shows up, the canvas is taken to fill the inside below the menu bar, and the
        comparisons of the scenarios say what differs."""
        expected = self.renderer.render()[0].scaled(self.scale)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            g = self.display.geometry(self.window)
            if g and g.height >= expected.height:
                inside = self.display.screenshot(g.x, g.y, g.width, g.height)
                for top in range(0, g.height - expected.height + 1):
                    if inside.row(top) == expected.row(0) and inside.crop(0, top, expected.width, expected.height).pixels == expected.pixels:
                        return top
            time.sleep(0.05)
        g = self.display.geometry(self.window)
        return max(0, g.height - expected.height) if g else 0

    def inside(self):
        g = self.display.geometry(self.window)
        if g is None:
            raise DisplayError("the main window is gone")
        return g

    def canvas_origin(self):
        g = self.inside()
        return g.x, g.y + self.menu_height

    def screen_canvas(self):
        """The canvas as the screen shows it, in screen pixels."""
        x, y = self.canvas_origin()
        return self.display.screenshot(x, y, CANVAS_WIDTH * self.scale, CANVAS_HEIGHT * self.scale)

    def canvas(self):
        """The canvas in canvas pixels: on a scaled desktop the top left screen pixel of each
        canvas pixel's square (wait_canvas compares every one of them)."""
        return self.screen_canvas().reduced(self.scale)

    def title(self):
        return self.display.title(self.window)

    def wait_title(self, expected, timeout=5):
        try:
            wait_until(lambda: self.title() == expected, timeout, what=f"the title {expected!r}")
        except DisplayError:
            raise DisplayError(f"title is {self.title()!r}, expected {expected!r}") from None

    def wait_canvas(self, expected, timeout=5, what="the expected board"):
        """Waits until the canvas shows exactly the expected picture; fails with the difference."""
        last = None
        # On a scaled desktop the canvas must be the exact enlargement of the picture.
        enlarged = expected.scaled(self.scale)

        def matches():
            nonlocal last
            last = self.screen_canvas()
            return last.pixels == enlarged.pixels

        try:
            wait_until(matches, timeout, interval=0.03)
        except DisplayError:
            count, first = last.differing_pixels(enlarged)
            raise CanvasMismatch(f"canvas differs from {what} in {count} screen pixels, first at {first}", last, enlarged) from None

    def screen_point(self, x, y):
        """The screen pixel of canvas pixel (x, y): its top left one on a scaled desktop."""
        cx, cy = self.canvas_origin()
        return cx + x * self.scale, cy + y * self.scale

    # -- input ------------------------------------------------------------------------------

    def click(self, x, y, button=1, repeat=1):
        """Clicks at canvas pixel (x, y); repeat 2 is a double click."""
        self.display.point_and_click(*self.screen_point(x, y), button=button, count=repeat)

    def clicks(self, points):
        """Many left clicks in a row, as fast as the X server delivers them; returns the seconds
        taken. xdotool would misplace clicks in such a burst on X (see Connection.click)."""
        started = time.monotonic()
        for x, y in points:
            self.display.click(*self.screen_point(x, y))
        return time.monotonic() - started

    def drag(self, start, end, button=1):
        """Presses at screen point start and releases at screen point end."""
        self.display.drag(start, end, button=button)

    def keys(self, *names):
        self.display.keys(*names)

    # -- menus ------------------------------------------------------------------------------

    def open_menu(self, index):
        """Opens the index-th menu of the menu bar and returns the geometry of its drop-down.

        A click on the first title opens the first menu, and Right moves to the next one, as
        on every toolkit; where the other titles are is never guessed from the bar's pixels."""
        g = self.inside()
        self._without_menus = self.display.screen_without_popups()
        shown = self._popups()
        self.display.point_and_click(g.x + FIRST_TITLE_X * self.scale, g.y + self.menu_height // 2)
        menu = self._wait_drop_down(shown)
        for _ in range(index):
            menu = self.next_menu()
        return menu

    def next_menu(self):
        """Moves from the open menu to the next one and returns the geometry of its drop-down."""
        shown = self._popups()
        self.keys("Right")
        return self._wait_drop_down(shown)

    def _popups(self):
        """The windows that bypass the window manager; on Wayland the drop-down that differs
        from the screen before the first menu opened, below the menu bar."""
        g = self.inside()
        return self.display.popups(self._without_menus, below=g.y + self.menu_height)

    def _wait_drop_down(self, shown):
        """The drop-down menu that was not on the screen, or not where it is now, in shown."""

        def dropped_down():
            for window, geometry in self._popups().items():
                if shown.get(window) != geometry and geometry.width > 20 and geometry.height > 10:
                    return geometry
            return None

        return wait_until(dropped_down, 5, what="a menu to drop down")

    def choose(self, menu_index, item_index):
        """Chooses an item of a menu with the keyboard: Down once for the first item, once
        more for each further one (separators are skipped), then Return."""
        self.open_menu(menu_index)
        self.keys(*["Down"] * (item_index + 1), "Return")

    def choose_seed(self):
        self.choose(0, 0)

    def choose_quit(self):
        self.choose(0, 1)

    def choose_about(self):
        self.choose(1, 0)

    # -- other windows of the game --------------------------------------------------------

    def windows_titled(self, title):
        return self.display.find_windows("^" + re.escape(title) + "$")

    def wait_window(self, title, timeout=5):
        """Waits for a visible window with this exact title and makes sure it has the focus."""
        window = wait_until(lambda: self.windows_titled(title), timeout, what=f"a window titled {title!r}")[0]
        try:
            wait_until(lambda: self.active_window() == window, 2, what="focus")
        except DisplayError:
            self.display.activate(window)
        return window

    def active_window(self):
        return self.display.active_window()

    def close_box(self, window):
        """Clicks the close button of the window manager's frame around window."""
        g = self.display.geometry(window)
        left, right, top, bottom = self.display.frame_extents(window)
        if top == 0:
            raise DisplayError("the window has no frame")
        self.display.point_and_click(g.x + g.width + right - 11, g.y - top + 10)

    def box_text(self, window):
        """The text of a message box, copied with Ctrl+C as the game's boxes allow (Windows' own,
        and the Qt back-end's alike). Fails when nothing is copied, and when xclip or wl-paste,
        which scripts/install-deps installs, is missing."""
        self.display.activate(window)
        self.display.keys("ctrl+c")

        def copied():
            # Every scenario's programs have ended before the next one starts, so the clipboard
            # has no owner until the box takes it, and reading it fails until then.
            text = self.display.clipboard_text() or ""
            return text if text.strip() else None

        return wait_until(copied, 5, what="the box's text on the clipboard after Ctrl+C")

    def enter_seed(self, text):
        """Opens the seed dialog through the menu and answers it with text and Enter."""
        self.choose_seed()
        self.answer_seed_dialog(text)

    def answer_seed_dialog(self, text):
        """Answers the open seed dialog and returns its window."""
        window = self.wait_window(SEED_DIALOG)
        if text is not None:
            # Empty the field whatever the dialog put in it and selected, then type.
            self.keys("End", *["BackSpace"] * 16)
            if text:
                self.display.type(text)
        self.keys("Return")
        return window

    def wait_gone(self, window, timeout=5):
        """Waits until a window is no longer on the screen."""
        wait_until(lambda: not (g := self.display.geometry(window)) or not g.viewable, timeout,
                   what="the window to close")

    def stop(self):
        self.program.stop()


class CanvasMismatch(DisplayError):
    def __init__(self, message, actual, expected):
        super().__init__(message)
        self.actual = actual
        self.expected = expected
