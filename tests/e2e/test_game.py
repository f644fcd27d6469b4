# The end-to-end scenarios: the real game in a virtual display, driven and checked as a player would.
"""Every scenario starts a fresh game (the Linux program, or the Windows one under Wine: see
conftest.py), has a time limit, and compares screenshots pixel for pixel with render-board's
pictures. One scenario against any game command line:
    pytest-3 tests/e2e -k start --game /usr/games/wendrel09"""

import random
import re
import signal
import subprocess
import time
from pathlib import Path

import pytest
from build_paths import version_beside
from wendrel import (BOARD_HEIGHT, CANVAS_HEIGHT, CANVAS_WIDTH, MARKER, NEXT_SEED, SCENARIOS, SEED_DIALOG,
                     CanvasMismatch, Game, START_SEED, answer_text, centre, scenario_rows, title_for)
from xdisplay import DisplayError, VirtualDisplay, read_png, wait_until

BUTTONS = {"left": 1, "middle": 2, "right": 3}
WHEEL_BUTTONS = {-1: 4, 1: 5}  # X's buttons for a notch up and a notch down
KEY_NAMES = SCENARIOS["key_names"]["desktop"]
# Windows' message boxes copy their caption and text on Ctrl+C; Wine's (8.0) put nothing on the
# clipboard, so under Wine the boxes' texts cannot be read back. Everywhere else a box that
# copies nothing fails its scenario.
WINE_COPIES_NOTHING = "Wine's message boxes put nothing on the clipboard on Ctrl+C (Windows' own copy their text); the text is not compared"


@pytest.mark.every_desktop
def test_start(session):
    game = session.start_game()
    game.wait_title(title_for(START_SEED))
    inside = game.inside()
    width, height = CANVAS_WIDTH * game.scale, CANVAS_HEIGHT * game.scale
    assert inside.width == width, f"the window's inside is {inside.width} wide, expected {width}"
    assert game.menu_height + height <= inside.height, f"the canvas is cut off: inside {inside.height} high, menu bar {game.menu_height}"
    if not under_wine(session):
        # The Qt window is the bar, as high as the desktop asks, and the canvas right under it;
        # the Windows layout keeps the client area asked for and a bar of the system's font.
        assert game.menu_height + height == inside.height, f"the inside is {inside.height} high: not the {game.menu_height}-pixel menu bar and the canvas"
    least = session.desktop.least_menu_bar * game.scale
    assert game.menu_height >= least, f"the menu bar is {game.menu_height} pixels high: the desktop's font did not take effect ({session.desktop.what})"
    session.expect(game)
    canvas = game.canvas()
    strip = canvas.crop(0, BOARD_HEIGHT, CANVAS_WIDTH, CANVAS_HEIGHT - BOARD_HEIGHT)
    assert strip.pixels == b"\xff" * len(strip.pixels), "the strip below the board is not all white"
    # Two menus, "Game" and then "?", which drops down right of it and shorter: "Game" holds
    # Seed... and Quit, "?" only About.... Right from "?" wraps round (on Windows by way of the
    # window's own menu); a third title would drop down further right, level with the others.
    game_menu = game.open_menu(0)
    help_menu = game.next_menu()
    after = game.next_menu()
    # On Windows the first Escape only closes the drop-down and leaves the menu bar selected;
    # the second leaves the bar. Elsewhere the second one reaches no menu.
    game.keys("Escape", "Escape")
    assert help_menu.x > game_menu.x, "the second menu drops down left of the first"
    assert help_menu.height < game_menu.height, "the second menu is not shorter than the first"
    assert not (after.y == help_menu.y and after.x > help_menu.x), "the menu bar has a third menu"
    time.sleep(0.2)
    game.click(*MARKER)
    session.expect(game, clicks=[MARKER])
    session.note(f"{session.desktop.name}: menu bar {game.menu_height} px, canvas at +{inside.x}+{inside.y + game.menu_height}")


@pytest.mark.every_desktop
def test_clicks(session):
    game = session.start_game()
    inside = game.inside()
    # The screen points of the table's named places.
    places = {
        "outside": (inside.x + inside.width + 40, inside.y + 200),
        "menu bar": (inside.x + 400, inside.y + game.menu_height // 2),
        "title bar": (inside.x + 300, inside.y - 10),
    }

    def place(where):
        return game.screen_point(where[1], where[2]) if where[0] == "canvas" else places[where]

    def play(row):
        """Does what a row of the shared click table says."""
        do, button = row["do"], BUTTONS[row.get("button", "left")]
        if do == "click":
            game.click(*row["at"], button=button, repeat=row.get("count", 1))
        elif do == "drag":
            game.drag(place(row["from"]), place(row["to"]), button=button)
        elif do == "wheel":
            for notch in row["notches"]:
                game.click(*row["at"], button=WHEEL_BUTTONS[notch])
        elif do == "moves":
            session.display.move(*(game.screen_point(x, row["y"]) for x in range(0, CANVAS_WIDTH, row["every"])))
        elif do == "keys":
            game.keys(*(KEY_NAMES.get(name, name) for name in row["keys"]))
        else:
            raise ValueError(f"{row['what']}: the click table has no action {do!r}")

    done = []
    for row in scenario_rows("clicks"):
        what = row["what"]
        play(row)
        moved = game.inside()
        if (moved.x, moved.y) != (inside.x, inside.y):
            # The rest of the table's places are where the window was.
            assert session.desktop.title_bar_moves, f"{what}: the window moved to ({moved.x}, {moved.y})"
            session.note(f"{what}: {session.desktop.title_bar_moves}; the window is put back")
            session.display.place_window(game.window, inside.x, inside.y)
        game.click(*MARKER)
        done += [centre(*square) for square in row["turns"]] + [MARKER]
        try:
            session.expect(game, clicks=done)
        except CanvasMismatch as mismatch:
            raise CanvasMismatch(f"{what}: {mismatch}", mismatch.actual, mismatch.expected) from None
        assert game.title() == title_for(START_SEED), f"{what}: the title changed to {game.title()!r}"
        assert not game.windows_titled("Winner!") and not game.windows_titled(SEED_DIALOG), f"{what}: a box opened"


def test_seed_dialog_default(session):
    game = session.start_game()
    game.choose_seed()
    dialog = game.answer_seed_dialog(None)  # Enter at once takes the default text
    game.wait_gone(dialog)
    game.wait_title(title_for(NEXT_SEED))
    session.expect(game, NEXT_SEED)


@pytest.mark.every_desktop
def test_seed_dialog_abc(session):
    game = session.start_game()
    game.choose_seed()
    dialog = game.wait_window(SEED_DIALOG)
    # Whatever the desktop's font, the field's text stands clear of its edge, above and below.
    picture = session.display.screenshot(*box_rect(session, dialog))
    top, bottom, text_top, text_bottom = field_rows(picture)
    assert top < text_top and text_bottom < bottom, f"the field's white inside is rows {top} to {bottom}, its text {text_top} to {text_bottom}"
    game.answer_seed_dialog("abc")
    game.wait_title(title_for("ABC"))
    session.expect(game, "ABC")
    assert not game.windows_titled(SEED_DIALOG), "the seed dialog stayed open"


@pytest.mark.timeout(240)
def test_seed_dialog_answers(session):
    """Typed and pasted answers of the shared table: a valid one makes its puzzle (only the last
    eight digits of a long one count), any other brings the dialog back."""
    for row in scenario_rows("seed_answers"):
        answer, how, seed = answer_text(row["answer"]), row["how"], row["seed"]
        what = row.get("what", repr(answer))
        if how == "paste":
            # Before the game starts: Wine learns of a new clipboard owner only a moment later.
            session.offer_clipboard(answer.encode())
        game = session.start_game()
        game.choose_seed()
        first = game.wait_window(SEED_DIALOG)
        if how == "type":
            game.answer_seed_dialog(answer)
        else:
            game.keys("End", *["BackSpace"] * 16, "ctrl+v")
            started = time.monotonic()
            game.keys("Return")
        game.wait_gone(first)
        if seed is None:
            try:
                game.wait_window(SEED_DIALOG, timeout=3)
            except DisplayError:
                pytest.fail(f"{what}: the seed dialog did not come back")
            game.answer_seed_dialog(None)
            seed = NEXT_SEED
        try:
            game.wait_title(title_for(seed))
        except DisplayError as error:
            pytest.fail(f"{what}: {error}")
        if isinstance(row["answer"], dict):
            session.note(f"{what}: Enter to the new title in {time.monotonic() - started:.2f} s")
        session.expect(game, seed)
        game.stop()


@pytest.mark.timeout(120)
def test_seed_dialog_refocus(session):
    """Coming back to the dialog from another program's window, typing goes on in the field,
    with the caret and the selection where they were."""
    # (what, keys before leaving, text typed on coming back, the seed it makes)
    table = [
        ("caret three from the end", ["Left"] * 3, "D", "63AED8AC"),  # 963AE|8AC
        ("first two digits selected", ["Home", "shift+Right", "shift+Right"], "1", "13AE8AC"),
    ]
    for what, before, typed, seed in table:
        game = session.start_game()
        game.choose_seed()
        dialog = game.wait_window(SEED_DIALOG)
        game.keys(*before)
        other_program = session.start_helper(["xmessage", "-geometry", "+10+10", "elsewhere"])
        other = wait_until(lambda: session.display.find_windows("^xmessage$"), 5, what="the other window")[0]
        session.display.run(["xdotool", "windowactivate", "--sync", str(other)], check=False)
        wait_until(lambda: game.active_window() == other, 5, what=f"{what}: the other window to be active")
        session.display.run(["xdotool", "windowactivate", "--sync", str(dialog)], check=False)
        wait_until(lambda: game.active_window() == dialog, 5, what=f"{what}: the dialog to be active again")
        time.sleep(0.2)
        session.display.xdotool("type", "--delay", 30, typed)
        game.keys("Return")
        try:
            game.wait_gone(dialog)
            game.wait_title(title_for(seed))
        except DisplayError as error:
            pytest.fail(f"{what}: {error}")
        session.expect(game, seed)
        game.stop()
        other_program.stop()


def test_seed_dialog_layout(session):
    """The dialog as the player meets it: centred on the screen, about 300 x 130, the field at
    (10, 32) holding the default text with the caret after it and the focus, OK at (110, 67)."""
    game = session.start_game()
    game.choose_seed()
    dialog = game.wait_window(SEED_DIALOG)
    g = session.display.geometry(dialog)
    left, right, top, bottom = session.display.frame_extents(dialog)
    outer_width, outer_height = g.width + left + right, g.height + top + bottom
    # The window manager draws the frame (under Wine in place of the Windows one), so the outer
    # size can differ by a few pixels; the centre may not.
    assert abs(outer_width - 300) <= 6 and abs(outer_height - 130) <= 6, f"the dialog is {outer_width} x {outer_height} with its frame, expected 300 x 130"
    centre_x, centre_y = g.x - left + outer_width / 2, g.y - top + outer_height / 2
    assert abs(centre_x - session.display.width / 2) <= 1 and abs(centre_y - session.display.height / 2) <= 1, f"the dialog is centred at ({centre_x}, {centre_y}), not on the screen's centre"

    # The field's white inside lies within its place and fills it but for the sunken edge.
    inside = session.display.screenshot(g.x, g.y, g.width, 60)
    white = [(x, y) for y in range(25, 60) for x in range(g.width) if inside.pixel(x, y) == (255, 255, 255)]
    assert white, "no white text field in the dialog"
    xs, ys = [x for x, _ in white], [y for _, y in white]
    box = (min(xs), min(ys), max(xs), max(ys))
    assert (box[0] >= 10 and box[1] >= 32 and box[2] <= 284 and box[3] <= 52
          and box[0] <= 13 and box[1] <= 35 and box[2] >= 281 and box[3] >= 49), f"the text field's inside spans {box}, expected within (10, 32)-(284, 52)"

    # A click between the field and the button does nothing.
    session.display.xdotool("mousemove", g.x + 150, g.y + 60, "click", 1)
    time.sleep(0.3)
    assert game.windows_titled(SEED_DIALOG), "a click beside the OK button closed the dialog"
    # Typed text goes after the default, which is not selected; the OK button takes it.
    session.display.xdotool("type", "--delay", 30, "1")
    session.display.xdotool("mousemove", g.x + 150, g.y + 79, "click", 1)
    game.wait_gone(dialog)
    game.wait_title(title_for("63AE8AC1"))  # 963AE8AC1 keeps its last eight digits
    session.expect(game, "63AE8AC1")


def test_seed_dialog_cancel(session):
    game = session.start_game()
    done = []
    for how in ("Escape", "close box", "Alt+F4"):
        game.choose_seed()
        dialog = game.wait_window(SEED_DIALOG)
        if how == "Escape":
            game.keys("Escape")
        elif how == "close box":
            game.close_box(dialog)
        else:
            game.keys("alt+F4")
        try:
            game.wait_gone(dialog)
        except DisplayError:
            pytest.fail(f"{how} did not close the seed dialog")
        assert game.program.running(), f"{how} on the seed dialog ended the game"
        game.click(*MARKER)
        done.append(MARKER)
        session.expect(game, clicks=done)
        assert game.title() == title_for(START_SEED), f"after {how} the title is {game.title()!r}"


@pytest.mark.every_desktop
@pytest.mark.timeout(120)
def test_winning(session):
    game = session.start_game()
    solution = session.renderer.solution()
    solved, _, boxes = session.renderer.render(solve=True)
    assert boxes == ["Winner!: You win! Click on screen to continue"], f"render-board shows {boxes}"
    game.clicks(solution)
    box = game.wait_window("Winner!", timeout=15)
    # The board is drawn all connected before the box opens: everything the box leaves
    # uncovered already shows the solved board.
    frame = frame_rect(session, box, game)
    canvas = game.canvas()
    count = sum(1 for y in range(CANVAS_HEIGHT) for x in range(CANVAS_WIDTH)
                if not inside_rect(x, y, frame) and canvas.pixel(x, y) != solved.pixel(x, y))
    assert count == 0, f"while the Winner! box is open, {count} pixels around it differ from the solved board"
    board = solved.crop(0, 0, CANVAS_WIDTH, BOARD_HEIGHT).pixels
    assert not any(board[i] > board[i + 1] for i in range(0, len(board), 3)), "the solved board shows red"
    if under_wine(session):
        session.note(WINE_COPIES_NOTHING)
    else:
        text = game.box_text(box)
        assert "You win! Click on screen to continue" in text, f"the Winner! box says {text!r}"
    game.keys("Return")
    game.wait_gone(box)
    game.wait_canvas(solved, what="the solved board after OK")
    assert game.title() == title_for(START_SEED), f"the title changed to {game.title()!r}"
    game.choose_seed()
    time.sleep(1.0)
    assert not game.windows_titled(SEED_DIALOG), "Seed... opened the dialog on a solved board"
    game.keys("Escape")  # in case the menu were still open
    game.choose_about()
    about = game.wait_window("About")
    game.keys("Return")
    game.wait_gone(about)
    game.click(300, 510)  # in the strip: still starts the next puzzle
    game.wait_title(title_for(NEXT_SEED))
    session.expect(game, NEXT_SEED)
    assert not game.windows_titled("Winner!"), "a second Winner! box opened"


def shows_icon(picture, path):
    """True when the picture shows the icon in the PNG file at path, its opaque pixels exactly;
    under its see-through corners lies the box's own background, blended as the toolkit does."""
    icon = read_png(path)
    alpha = subprocess.run(["convert", f"png:{path}", "-alpha", "extract", "-depth", "8", "gray:-"],
                           capture_output=True, check=True, timeout=60).stdout
    opaque = [(x, y) for y in range(icon.height) for x in range(icon.width) if alpha[y * icon.width + x] == 255]
    middle = icon.height // 2  # a row that the rounded corners leave whole
    for y in range(middle, picture.height - icon.height + middle + 1):
        row = picture.row(y)
        start = row.find(icon.row(middle))
        while start != -1:
            left, top = start // 3, y - middle
            if start % 3 == 0 and left + icon.width <= picture.width and all(
                    picture.pixel(left + x, top + v) == icon.pixel(x, v) for x, v in opaque):
                return True
            start = row.find(icon.row(middle), start + 1)
    return False


@pytest.mark.every_desktop
def test_about(session):
    game = session.start_game()
    game.choose_about()
    box = game.wait_window("About")
    picture = session.display.screenshot(*box_rect(session, box))
    # On a scaled screen the icon is the drawing made for that many pixels, not one blown up.
    size = 32 * game.scale
    icon = Path(__file__).resolve().parents[2] / "assets" / f"icon-{size}.png"
    assert shows_icon(picture, icon), f"the About box does not show the {size} x {size} application icon"
    # The game's name and version and what it is are the same in every build; the last line
    # names what this build runs on.
    lines = session.renderer.about_text().split("|")
    assert len(lines) == 3, f"render-board's About box has {len(lines)} lines: {lines!r}"
    assert lines[0] == f"Wendrel.09 {version_beside(session.renderer.program)}", f"the About box names {lines[0]!r}"
    if under_wine(session):
        session.note(WINE_COPIES_NOTHING)
    else:
        text = game.box_text(box)
        for line in lines[:2] + ["Built on libpng and zlib, with Qt 6."]:
            assert line in text, f"the About box lacks the line {line!r}: {text!r}"
    game.keys("Return")
    game.wait_gone(box)
    game.click(*MARKER)
    session.expect(game, clicks=[MARKER])


def test_minimise_cover_restore(session):
    game = session.start_game()
    game.click(*centre(5, 5))
    done = [centre(5, 5)]
    session.expect(game, clicks=done)
    session.display.xdotool("windowminimize", "--sync", game.window)
    wait_until(lambda: not game.inside().viewable, 5, what="the window to be minimised")
    session.display.xdotool("windowactivate", "--sync", game.window)
    wait_until(lambda: game.inside().viewable, 5, what="the window to come back")
    session.expect(game, clicks=done)
    inside = game.inside()
    cover = session.start_helper(["xmessage", "-geometry",
                            f"{inside.width + 40}x{inside.height + 40}+{inside.x - 20}+{inside.y - 20}", "cover"])
    wait_until(lambda: session.display.find_windows("^xmessage$"), 5, what="the covering window")
    time.sleep(0.3)
    assert game.canvas().pixels != session.renderer.render(clicks=done)[0].pixels, "the covering window does not cover"
    cover.stop()
    session.expect(game, clicks=done)
    game.click(*MARKER)
    session.expect(game, clicks=done + [MARKER])


@pytest.mark.every_desktop
@pytest.mark.timeout(90)
def test_ending(session):
    for how in ("Quit", "close box", "Alt+F4"):
        if how == "close box" and session.desktop.no_close_box:
            session.note(f"{session.desktop.name}: the close box is not played: {session.desktop.no_close_box}")
            continue
        game = session.start_game()
        if how == "Quit":
            game.choose_quit()
        elif how == "close box":
            game.close_box(game.window)
        else:
            game.keys("alt+F4")
        try:
            code = game.program.wait_exit(5)
        except DisplayError as error:
            pytest.fail(f"{how}: {error}")
        assert code == 0, f"{how}: exit code {code}"


# What Xlib says when the display goes away under it (Wine's X11 driver lets it say so): the
# connection broken, or when the server dies with data unread, a fatal I/O error and then how
# many requests had gone. Several processes may say it (Wine's own beside the game), each
# message in two writes when it is the second form, so their lines can interleave.
XLIB_BROKEN = re.compile(r"X connection to \S+ broken \(explicit kill or server shutdown\)\.$")
XLIB_IO_ERROR = re.compile(r'XIO:\s+fatal IO error \d+ \(.*\) on X server "[^"]*"$')
XLIB_REQUESTS = re.compile(r"\s+after \d+ requests \(\d+ known processed\) with \d+ events remaining\.$")


def xlib_lost_display(lines):
    """Whether lines are nothing but Xlib's words for a lost display, in either form: each
    "after N requests" line follows a fatal I/O error line of its own, not always at once."""
    unfinished = 0  # fatal I/O error lines still waiting for their "after N requests"
    for line in lines:
        if XLIB_IO_ERROR.match(line):
            unfinished += 1
        elif XLIB_REQUESTS.match(line) and unfinished:
            unfinished -= 1
        elif not XLIB_BROKEN.match(line):
            return False
    return bool(lines) and unfinished == 0


def test_xlib_lost_display_words():
    # (what Xlib printed, whether it is all Xlib's words for a lost display)
    table = [
        (["X connection to :103 broken (explicit kill or server shutdown)."], True),
        (["X connection to :103 broken (explicit kill or server shutdown)."] * 2, True),
        (['XIO:  fatal IO error 104 (Connection reset by peer) on X server ":103"',
          "      after 1436 requests (1436 known processed) with 0 events remaining."], True),
        (['XIO:  fatal IO error 104 (Connection reset by peer) on X server ":103"',
          "      after 1436 requests (1436 known processed) with 0 events remaining.",
          "X connection to :103 broken (explicit kill or server shutdown)."], True),
        # Two processes at once, one line of one between the two of the other's.
        (['XIO:  fatal IO error 104 (Connection reset by peer) on X server ":103"',
          "X connection to :103 broken (explicit kill or server shutdown).",
          "      after 182 requests (180 known processed) with 0 events remaining."], True),
        (['XIO:  fatal IO error 104 (Connection reset by peer) on X server ":103"'], False),
        (["      after 182 requests (180 known processed) with 0 events remaining.",
          'XIO:  fatal IO error 104 (Connection reset by peer) on X server ":103"'], False),
        ([], False),
        (["wendrel09: lost the connection to the display"], False),
        (["X connection to :103 broken (explicit kill or server shutdown).", "wine: Unhandled page fault"], False),
    ]
    for lines, expected in table:
        assert xlib_lost_display(lines) == expected, lines


@pytest.mark.timeout(240)
def test_lost_display(session):
    """The display goes away under the running game: it says so in one line and ends with
    status 1, whatever it was showing or still had to handle, whether the server dies (SIGKILL)
    or shuts down (SIGTERM). Each state gets a display of its own to lose."""
    # Under Wine the game never hears of it: Wine's X11 driver ends the process and says so itself.
    wine = under_wine(session)
    chooser = random.Random(20240510)
    storm = [(chooser.randrange(CANVAS_WIDTH), chooser.randrange(BOARD_HEIGHT)) for _ in range(300)]
    # (what, how to get the game there, whether the game has handled it all first, the signal)
    table = [
        ("idle", lambda game: None, True, signal.SIGKILL),
        ("seed dialog open", lambda game: (game.choose_seed(), game.wait_window(SEED_DIALOG)), True, signal.SIGKILL),
        ("menu dropped down", lambda game: game.open_menu(1), True, signal.SIGKILL),
        ("clicks pending", lambda game: game.clicks(storm), False, signal.SIGKILL),
        ("idle, the server shut down", lambda game: None, True, signal.SIGTERM),
        ("clicks pending, the server shut down", lambda game: game.clicks(storm), False, signal.SIGTERM),
    ]
    for what, action, settle, ending in table:
        log = session.work_dir / "lost-display.log"
        log.unlink(missing_ok=True)
        with VirtualDisplay(log_dir=session.work_dir) as display:
            game = Game(display, session.command, session.renderer, log)
            try:
                action(game)
                if settle:
                    time.sleep(0.3)
                display.server.send_signal(ending)
                try:
                    code = game.program.wait_exit(10)
                except DisplayError as error:
                    pytest.fail(f"{what}: {error}")
            finally:
                game.stop()
        lines = log.read_text(errors="replace").splitlines()
        if wine:
            assert xlib_lost_display(lines), f"{what}: the game said {lines!r}"
        else:
            assert lines == ["wendrel09: lost the connection to the display"], f"{what}: the game said {lines!r}"
        assert code == 1, f"{what}: exit code {code}"


@pytest.mark.timeout(240)
def test_click_storm(session):
    chooser = random.Random(20240509)
    points = [(chooser.randrange(CANVAS_WIDTH), chooser.randrange(BOARD_HEIGHT)) for _ in range(2000)]
    image, title, boxes = session.renderer.render(clicks=points)
    assert not boxes and title == title_for(START_SEED), "the storm would solve the puzzle; pick another seed"
    game = session.start_game()
    seconds = game.clicks(points)
    game.wait_canvas(image, timeout=30, what="render-board of the 2,000 clicks")
    assert game.title() == title_for(START_SEED), f"the title changed to {game.title()!r}"
    session.note(f"2,000 clicks in {seconds:.2f} s: {len(points) / seconds:.0f} clicks per second")


def under_wine(session):
    """True when the game under test is the Windows one, run by Wine."""
    return any("wine" in Path(part).name for part in session.command)


def frame_rect(session, window, game):
    """The window with its frame, in canvas pixels: (left, top, right, bottom), right and bottom
    excluded; on a scaled desktop every canvas pixel it touches."""
    g = session.display.geometry(window)
    left, right, top, bottom = session.display.frame_extents(window)
    cx, cy, s = *game.canvas_origin(), game.scale
    return ((g.x - left - cx) // s, (g.y - top - cy) // s,
            -(-(g.x + g.width + right - cx) // s), -(-(g.y + g.height + bottom - cy) // s))


def inside_rect(x, y, rect):
    return rect[0] <= x < rect[2] and rect[1] <= y < rect[3]


def field_rows(picture):
    """The first and last rows of a dialog's white text field, and of the text in it: the rows
    more than half white (the field is nearly as wide as the dialog, its button's white edges
    are not), and the other pixels in them away from the field's rounded corners."""
    rows = [y for y in range(picture.height)
            if sum(picture.pixel(x, y) == (255, 255, 255) for x in range(picture.width)) > picture.width // 2]
    assert rows, "no white text field in the dialog"
    top, bottom = rows[0], rows[-1]
    assert rows == list(range(top, bottom + 1)), f"the dialog's white rows {rows} are not one field"
    columns = [x for x in range(picture.width) if picture.pixel(x, top + (bottom - top) // 2) == (255, 255, 255)]
    left, right = columns[0], columns[-1]
    text = [y for y in range(top, bottom + 1) for x in range(left + 3, right - 2) if picture.pixel(x, y) != (255, 255, 255)]
    assert text, "the field shows no text"
    return top, bottom, min(text), max(text)


def box_rect(session, window):
    g = session.display.geometry(window)
    return g.x, g.y, g.width, g.height

