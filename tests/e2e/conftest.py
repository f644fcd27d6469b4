# What every end-to-end scenario gets: a private display, render-board, and the game's command line.
"""Options (after `pytest tests/e2e`):
  --game CMD           the command line that starts the game, split as a shell would, e.g.
                       the release build's wendrel09 (the default, tools/build_paths.py) or
                       "scripts/lib/wine-run build/windows/wendrel09.exe"
  --render-board PATH  the program that draws the expected pictures (default the release
                       build's render-board)
  --artifacts DIR      keep logs and the screenshots of failures there
  --desktops NAMES     play the scenarios marked every_desktop on each desktop named, comma
                       separated (desktops.py; default openbox)

One Xvfb with openbox (a headless sway for the Wayland desktop) serves each desktop's
scenarios; every scenario starts its own game on it."""

import shlex
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

from build_paths import GAME, RENDER_BOARD  # noqa: E402
from desktops import DESKTOPS, chosen  # noqa: E402
from wendrel import START_SEED, CanvasMismatch, Game, Renderer  # noqa: E402
from sway_display import SwayDisplay  # noqa: E402
from xdisplay import Program, VirtualDisplay, wait_until  # noqa: E402


def pytest_addoption(parser):
    group = parser.getgroup("wendrel09")
    group.addoption("--game", default=str(GAME), help="the game's command line")
    group.addoption("--render-board", default=str(RENDER_BOARD),
                    help="the render-board program")
    group.addoption("--artifacts", help="where to keep logs and screenshots of failures")
    group.addoption("--desktops", default="openbox", help="the desktops to play the every_desktop scenarios on")


def pytest_configure(config):
    config.addinivalue_line("markers", "every_desktop: played on each desktop --desktops names")


def pytest_generate_tests(metafunc):
    """Every scenario gets a desktop: those marked every_desktop each one chosen, the others
    plain openbox."""
    if "desktop" not in metafunc.fixturenames:
        return
    try:
        desktops = chosen(metafunc.config.getoption("--desktops"))
    except ValueError as error:
        raise pytest.UsageError(str(error)) from None
    if metafunc.definition.get_closest_marker("every_desktop") is None:
        desktops = [DESKTOPS["openbox"]]
    metafunc.parametrize("desktop", desktops, ids=[d.name for d in desktops], scope="session")


@pytest.fixture(scope="session")
def work_dir(request, tmp_path_factory):
    chosen = request.config.getoption("--artifacts")
    path = Path(chosen) if chosen else tmp_path_factory.mktemp("e2e")
    path.mkdir(parents=True, exist_ok=True)
    return path


@pytest.fixture(scope="session")
def renderer(request, work_dir):
    program = Path(request.config.getoption("--render-board"))
    if not program.is_file():
        pytest.exit(f"render-board is not at {program}: build it (cmake --build --preset release), or pass "
                    "--render-board", returncode=2)
    return Renderer(program, work_dir / "renders")


@pytest.fixture(scope="session")
def display(desktop, work_dir):
    """One display for each desktop, set up as that desktop's session would be."""
    if desktop.server == "wayland":
        started = SwayDisplay(work_dir / desktop.name)
    else:
        started = VirtualDisplay(*desktop.screen(), log_dir=work_dir / desktop.name)
    with started as virtual_display:
        desktop.apply(virtual_display, work_dir)
        yield virtual_display


@pytest.fixture
def playable(request, desktop):
    """Skips, saying why, a scenario the desktop cannot play, before its display starts."""
    why = desktop.cannot.get(request.node.originalname) or desktop.cannot.get("*")
    if why:
        pytest.skip(f"{desktop.name}: {why}")


@pytest.fixture
def session(request, playable, desktop, display, renderer, work_dir):
    command = shlex.split(request.config.getoption("--game"))
    if not command:
        pytest.exit("--game gives no command line", returncode=2)
    scenario = Session(display, command, renderer, work_dir, request.node.user_properties, desktop)
    yield scenario
    scenario.cleanup()


class Session:
    """What a scenario works with: the display, render-board and a way to start the game."""

    def __init__(self, display, command, renderer, work_dir, properties, desktop):
        self.display = display
        self.desktop = desktop
        self.command = command
        self.renderer = renderer
        self.work_dir = work_dir
        self.games = []
        self.helpers = []
        self._properties = properties

    def note(self, text):
        """Something worth reading in the summary of a run that passed, such as a speed."""
        self._properties.append(("note", text))

    def start_game(self):
        game = Game(self.display, self.command, self.renderer, self.work_dir / "game.log", scale=self.desktop.scale)
        self.games.append(game)
        return game

    def start_helper(self, command):
        helper = Program(self.display, command)
        self.helpers.append(helper)
        return helper

    def offer_clipboard(self, data):
        """Puts bytes on the clipboard, served by xclip until the scenario ends."""
        path = self.work_dir / "clipboard.bin"
        path.write_bytes(data)
        self.start_helper(["xclip", "-quiet", "-selection", "clipboard", "-i", str(path)])

        def offered():
            result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.display.env,
                                    capture_output=True, timeout=5)
            return result.stdout == data

        wait_until(offered, 5, what="xclip to own the clipboard")

    def expect(self, game, seed=None, clicks=(), solve=False, timeout=5):
        """The canvas must show render-board's picture of seed after clicks."""
        image = self.renderer.render(seed, clicks, solve)[0]
        game.wait_canvas(image, timeout, what=f"render-board {seed or START_SEED} with {len(clicks)} clicks")

    def cleanup(self):
        for program in self.helpers:
            program.stop()
        for game in self.games:
            game.stop()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A canvas that differs leaves both pictures beside the logs."""
    outcome = yield
    report = outcome.get_result()
    if call.excinfo is not None and isinstance(call.excinfo.value, CanvasMismatch) and "work_dir" in item.funcargs:
        mismatch, folder = call.excinfo.value, item.funcargs["work_dir"]
        mismatch.actual.to_png(folder / f"{item.name}-actual.png")
        mismatch.expected.to_png(folder / f"{item.name}-expected.png")
        report.sections.append(("pictures", f"{folder / item.name}-actual.png and -expected.png"))


def pytest_terminal_summary(terminalreporter):
    """What the scenarios noted on the way, such as the click rate, even when they passed."""
    for report in terminalreporter.getreports("passed") + terminalreporter.getreports("failed"):
        for key, note in report.user_properties:
            if key == "note":
                terminalreporter.write_line(f"{report.nodeid}: {note}")

