# The game's fixed-size windows where Qt draws the decorations itself: weston, whose maximise they cannot refuse.
"""weston leaves the title bar to its clients, so Qt draws it with its own decoration, which in
Qt 6.4 always has a maximise button. weston answers that button with the size the window must
then take, and ends a client whose window stays smaller. The scenarios press the button on the
main window and on the seed dialog with the compositor's own pointer, then play on, and read
what the game told the compositor in libwayland's log of the protocol (WAYLAND_DEBUG)."""

import re
import types

import pytest
from compositor import NestedWeston
from wendrel import CANVAS_HEIGHT, CANVAS_WIDTH, FIRST_TITLE_X, centre, qt_game_command
from xdisplay import DisplayError, Program, VirtualDisplay, wait_until

# Qt 6.4's decoration ("bradient"): its margins around the window, and its maximise button, 18
# pixels square, 6 below the top and 8 + 18 + 5 left of the right edge of the surface.
LEFT, TOP, RIGHT, BOTTOM = 3, 30, 3, 3
BUTTON = 18
# A square inside the application icon at the title bar's left end: its left, top and side.
ICON = (12, 10, 10)


def maximise_button(surface_x, surface_y, surface_width):
    """The top left of the maximise button of a decorated surface at that place and width."""
    return surface_x + surface_width - 8 - BUTTON - 5 - BUTTON, surface_y + (TOP - BUTTON) // 2


# A request the game sent and an event it was sent, as libwayland logs them:
# "[1234.567]  -> xdg_toplevel@19.set_max_size(672, 544)", "[1234.568] xdg_toplevel@19.configure(0, 0, array[4])".
REQUEST = re.compile(r"^\[[\d. ]+\]\s+-> (\w+@\d+)\.(\w+)\((.*)\)$")
EVENT = re.compile(r"^\[[\d. ]+\] (\w+@\d+)\.(\w+)\((.*)\)$")


class ProtocolLog:
    """The requests and events of the game's Wayland connection, in order, read from its log."""

    def __init__(self, path):
        self.path = path

    def messages(self):
        found = []
        for line in self.path.read_text(errors="replace").splitlines():
            for direction, pattern in (("request", REQUEST), ("event", EVENT)):
                if m := pattern.match(line):
                    found.append((direction, m.group(1), m.group(2), m.group(3)))
        return found

    def toplevels(self):
        """The game's xdg_toplevel objects, the main window's first."""
        return list(dict.fromkeys(obj for direction, obj, name, _ in self.messages()
                                  if direction == "request" and obj.startswith("xdg_toplevel@")))

    def surface_of(self, toplevel):
        """The xdg_surface that toplevel was made from."""
        for direction, obj, name, args in self.messages():
            if direction == "request" and name == "get_toplevel" and args == f"new id {toplevel}":
                return obj
        return None

    def sent(self, obj, name):
        """The arguments of each request name sent on obj, as tuples of integers where they are."""
        return [tuple(int(a) for a in args.split(", ")) if re.fullmatch(r"-?\d+(, -?\d+)*", args) else args
                for direction, o, n, args in self.messages() if direction == "request" and o == obj and n == name]

    def maximised_geometries(self, toplevel):
        """For each maximised size the compositor gave the window, the geometries the game then
        committed until the next configure: weston gives 0 x 0 when it is not maximised."""
        surface = self.surface_of(toplevel)
        given, found = None, []
        for direction, obj, name, args in self.messages():
            if direction == "event" and obj == toplevel and name == "configure":
                width, height = (int(v) for v in args.split(", ")[:2])
                given = (width, height) if width and height else None
                if given:
                    found.append((given, []))
            elif direction == "request" and obj == surface and name == "set_window_geometry" and given:
                found[-1][1].append(tuple(int(v) for v in args.split(", ")[2:]))
        return found


def colours(picture, y):
    row = picture.row(y)
    return {row[i:i + 3] for i in range(0, len(row), 3)}


def find(picture, needle):
    """Every place where needle appears in picture pixel for pixel, top left first."""
    # Looked for by its first row of more than one colour, which few places match.
    j = next((j for j in range(needle.height) if len(colours(needle, j)) > 1), 0)
    key, width, places = needle.row(j), needle.width * 3, []
    for y in range(j, picture.height - needle.height + j + 1):
        row = picture.row(y)
        start = row.find(key)
        while start != -1:
            x = start // 3
            if start % 3 == 0 and all(picture.row(y - j + k)[start:start + width] == needle.row(k)
                                      for k in range(needle.height)):
                places.append((x, y - j))
            start = row.find(key, start + 1)
    return places


@pytest.fixture
def weston(work_dir):
    # The display is larger than the compositor's output, for the pointer to come in from outside.
    with VirtualDisplay(1100, 820, window_manager=False, session_bus=False, log_dir=work_dir / "weston-x") as x:
        with NestedWeston(x, work_dir) as compositor:
            yield compositor


class WestonGame:
    """The game on weston, with its protocol log, its main window found by the board on it."""

    def __init__(self, weston, command, renderer, log_path):
        self.weston, self.renderer, self.log = weston, renderer, ProtocolLog(log_path)
        env = weston.env(WAYLAND_DEBUG="1", QT_QPA_PLATFORM="wayland")
        # The log is this run's alone: the game appends to it, and an earlier run's messages,
        # kept in the same --artifacts folder, would read as this one's.
        log_path.write_bytes(b"")
        self.program = Program(types.SimpleNamespace(env=env), command, log_path)
        board = renderer.render()[0]
        self.canvas = wait_until(lambda: self._alive() and find(weston.screenshot(), board), 20,
                                 what="the board on weston's output")[0]
        self.main = wait_until(lambda: self.log.toplevels(), 5, what="the main window's toplevel")[0]
        self.size = self.geometry(self.main)
        # The canvas fills the window's inside to its right and bottom edges.
        self.surface = (self.canvas[0] + CANVAS_WIDTH + RIGHT - self.size[0],
                        self.canvas[1] + CANVAS_HEIGHT + BOTTOM - self.size[1])

    def _alive(self):
        if not self.program.running():
            raise DisplayError(f"the game ended with status {self.program.proc.returncode}: "
                               f"{self.compositor_error() or 'see ' + str(self.log.path)}")
        return True

    def compositor_error(self):
        lines = self.log.path.read_text(errors="replace").splitlines()
        return next((line for line in lines if "wl_display@1.error" in line), None)

    def geometry(self, toplevel):
        """The window's size as it last told the compositor, its decoration included."""
        geometries = wait_until(lambda: self.log.sent(self.log.surface_of(toplevel), "set_window_geometry"), 5,
                                what="the window's geometry")
        return geometries[-1][2:]

    def wait_shows(self, image, what):
        """Waits until the canvas shows image; the screen is kept when it does not."""
        x, y = self.canvas

        def shows():
            self._alive()
            return self.weston.screenshot().crop(x, y, image.width, image.height) == image

        try:
            wait_until(shows, 5, what=what)
        except DisplayError as failure:
            kept = self.log.path.with_suffix(".png")
            self.weston.screenshot().to_png(kept)
            raise DisplayError(f"{failure} (the screen is in {kept})") from None

    def maximise(self, toplevel, button):
        """Presses the window's maximise button and waits until the compositor has had the
        window maximised and back."""
        before = len(self.log.sent(toplevel, "unset_maximized"))
        self.weston.click(button[0] + BUTTON // 2, button[1] + BUTTON // 2)
        wait_until(lambda: self._alive() and len(self.log.sent(toplevel, "unset_maximized")) > before, 5,
                   what="the window to be maximised and put back")

    def stop(self):
        self.program.stop()


@pytest.fixture
def weston_game(request, weston, renderer, work_dir):
    command = qt_game_command(request, "the Windows game does not run on Wayland")
    game = WestonGame(weston, command, renderer, work_dir / f"{request.node.name}.wayland.log")
    yield game
    game.stop()


def assert_fixed(game, toplevel, size):
    """The window is at its size and tells the compositor it takes no other, and whenever it
    was maximised it took the size it was given."""
    inside = (size[0] - LEFT - RIGHT, size[1] - TOP - BOTTOM)

    def fixed():
        game._alive()
        return (game.geometry(toplevel) == size and
                game.log.sent(toplevel, "set_min_size")[-1] == game.log.sent(toplevel, "set_max_size")[-1] == inside)

    try:
        wait_until(fixed, 5, what="the window fixed at its size again")
    except DisplayError:
        pass  # told below
    assert game.geometry(toplevel) == size
    assert game.log.sent(toplevel, "set_min_size")[-1] == game.log.sent(toplevel, "set_max_size")[-1] == inside
    for given, committed in game.log.maximised_geometries(toplevel):
        assert all(geometry == given for geometry in committed), f"maximised to {given}, the window said {committed}"
    assert game.compositor_error() is None


@pytest.mark.timeout(90)
def test_maximise_leaves_the_main_window_as_it_was(weston_game, renderer, work_dir):
    game = weston_game
    button = maximise_button(*game.surface, game.size[0])
    drawing = game.weston.screenshot().crop(*button, BUTTON, BUTTON)
    assert any(len(colours(drawing, y)) > 1 for y in range(BUTTON)), \
        "no button is drawn where the decoration's maximise button belongs"
    game.maximise(game.main, button)
    game.weston.screenshot().to_png(work_dir / "weston-after-maximise.png")
    game.wait_shows(renderer.render()[0], "the board back in its place")
    assert game.log.sent(game.main, "set_maximized"), "the button did not ask for the window maximised"
    assert_fixed(game, game.main, game.size)
    # The game plays on: a click turns the square under it.
    click = centre(3, 3)
    game.weston.click(game.canvas[0] + click[0], game.canvas[1] + click[1])
    game.wait_shows(renderer.render(clicks=[click])[0], "the click's square turned")
    assert game.compositor_error() is None


@pytest.mark.timeout(90)
def test_maximise_leaves_the_seed_dialog_as_it_was(weston_game, renderer, work_dir):
    game = weston_game
    # The dialog is found by the application icon at the left of its title bar, which every
    # window draws alike. Its buttons are not always drawn as the main window's are: the main
    # window shows before weston makes it active, and a run that took its button as the dialog's
    # picture timed out now and then. The maximise button lies where the decoration puts it for
    # the dialog's width.
    icon = game.weston.screenshot().crop(game.surface[0] + ICON[0], game.surface[1] + ICON[1], ICON[2], ICON[2])

    def dialog_buttons():
        game._alive()
        surfaces = [(x - ICON[0], y - ICON[1]) for x, y in find(game.weston.screenshot(), icon)]
        return [maximise_button(x, y, size[0]) for x, y in surfaces if (x, y) != game.surface]

    game.weston.click(game.surface[0] + LEFT + FIRST_TITLE_X, game.surface[1] + TOP + 8)
    game.weston.keys("Down", "Return")
    dialog = wait_until(lambda: game._alive() and game.log.toplevels()[1:], 5, what="the seed dialog")[0]
    size = game.geometry(dialog)
    button = wait_until(dialog_buttons, 5, what="the seed dialog's maximise button")[0]
    game.weston.screenshot().to_png(work_dir / "weston-seed-dialog.png")
    game.maximise(dialog, button)
    wait_until(lambda: dialog_buttons() == [button], 5, what="the dialog's button back in its place")
    assert game.log.sent(dialog, "set_maximized"), "the button did not ask for the dialog maximised"
    assert_fixed(game, dialog, size)
    # The dialog still takes a seed.
    game.weston.keys("End", *["BackSpace"] * 16, "A", "B", "C", "Return")
    image, title, _ = renderer.render("ABC")
    game.wait_shows(image, "the board of seed ABC")
    assert game.log.sent(game.main, "set_title")[-1] == f'"{title}"'
    assert_fixed(game, game.main, game.size)
