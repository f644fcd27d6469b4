# Presses on a scaled screen: each device pixel turns the square it shows, at every scale Qt offers.
"""At scale s a square's 42 canvas pixels are 42 s device pixels, so its edges fall inside
device pixels at fractional scales; a press belongs to the square under the device pixel's
top left corner, as on an unscaled screen. The pictures at fractional scales are Qt's to
smooth, so which square a press turned is read from where the screen changed."""

import time

import pytest
from wendrel import CANVAS_HEIGHT, CANVAS_WIDTH, GAME_TITLE, TILE, centre, qt_game_command
from xdisplay import Program, VirtualDisplay, wait_until


@pytest.fixture
def command(request):
    return qt_game_command(request, "the Windows game knows no Qt scale factor")


def edge_pixels(scale):
    """Device pixels either side of the square edges worth trying: the first and last device
    pixel of squares 0, 1 and 15 across, and of rows 0, 1 and 11 down, with the square each
    belongs to."""
    def around(count):
        cases = []
        for square in (0, 1, count - 1):
            first = -(-square * TILE * scale // 1)  # the first device pixel whose corner is in it
            last = -(-(square + 1) * TILE * scale // 1) - 1
            cases += [(int(first), square), (int(last), square)]
        return cases
    return around(16), around(12)


def square_insides(picture, scale):
    """Each square's inside in a picture of the board at a scale, without the edge pixels that a
    fractional scale blends with its neighbours'."""
    for row in range(12):
        for column in range(16):
            x0, y0 = int(-(-column * TILE * scale // 1)) + 2, int(-(-row * TILE * scale // 1)) + 2
            x1, y1 = int((column + 1) * TILE * scale) - 2, int((row + 1) * TILE * scale) - 2
            yield (column, row), picture.crop(x0, y0, x1 - x0, y1 - y0).pixels


def board_shown(picture, scale):
    """Whether every square has been painted: the canvas is white until the board is drawn on
    it, and no piece's tile is white all through."""
    return all(inside.count(0xFF) != len(inside) for _, inside in square_insides(picture, scale))


def changed_squares(before, after, scale):
    """The squares whose insides differ between two pictures of the board at a scale; a
    square's edge pixels, which a fractional scale blends with its neighbours', are left out."""
    return {square for (square, a), (_, b) in zip(square_insides(before, scale), square_insides(after, scale)) if a != b}


@pytest.mark.timeout(180)
@pytest.mark.parametrize("scale", [1, 1.25, 1.5, 2])
def test_presses_map_to_squares(command, work_dir, renderer, scale):
    columns, rows = edge_pixels(scale)
    width, height = round(CANVAS_WIDTH * scale), round(CANVAS_HEIGHT * scale)
    start = renderer.render()[0]

    def turns(square):
        """The squares a click on square changes, by render-board's pictures."""
        after = renderer.render(clicks=[centre(*square)])[0]
        return changed_squares(start, after, 1)

    # Press along the middle of row 5 for the columns, down the middle of column 5 for the rows;
    # each press is told from one on the square across the edge by what it changes.
    table = [((x, None), (square, 5)) for x, square in columns] + [((None, y), (5, square)) for y, square in rows]
    with VirtualDisplay(2048, 1536, log_dir=work_dir / "scaled") as display:
        display.env["QT_SCALE_FACTOR"] = str(scale)
        game = Program(display, command, work_dir / "scaled" / "game.log")
        try:
            def window():
                found = [w for w in display.find_windows("^" + GAME_TITLE)
                         if (g := display.geometry(w)) and g.viewable and g.width == width]
                return found[0] if found else None

            found = wait_until(window, 20, what=f"the game's window at scale {scale}")

            # The window can be on the screen before the window manager has framed it, which
            # moves it, and before all of it has been painted; the first press waits for the
            # whole board to stand still on the screen. The canvas is the bottom of the window's
            # inside, right under the menu bar.
            def placed():
                g = display.geometry(found)
                first = display.screenshot(g.x, g.y + g.height - height, width, height)
                if not board_shown(first, scale):
                    return None
                time.sleep(0.2)
                if display.geometry(found) != g:
                    return None
                again = display.screenshot(g.x, g.y + g.height - height, width, height)
                return g if again.pixels == first.pixels else None
            g = wait_until(placed, 20, what=f"the whole board standing still on the screen at scale {scale}")
            left, top = g.x, g.y + g.height - height
            mid = int((5 * TILE + TILE // 2) * scale)
            for (x, y), square in table:
                x, y = (mid if x is None else x), (mid if y is None else y)
                across = [(square[0] + dx, square[1] + dy) for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1))
                          if 0 <= square[0] + dx < 16 and 0 <= square[1] + dy < 12]
                wanted = turns(square)
                assert wanted and all(turns(other) != wanted for other in across), f"square {square} cannot be told from its neighbours; press elsewhere"
                before = display.screenshot(left, top, width, height)
                display.click(left + x, top + y)
                seen = wait_until(lambda: changed_squares(before, display.screenshot(left, top, width, height), scale),
                                  5, what=f"a square to turn after a press at device pixel ({x}, {y})")
                time.sleep(0.1)
                seen = changed_squares(before, display.screenshot(left, top, width, height), scale)
                assert seen == wanted, f"at scale {scale}, a press at device pixel ({x}, {y}) changed squares {sorted(seen)}, not those square {square} changes: {sorted(wanted)}"
                # Three more turns bring the board back as it was, for the next row of the table.
                for _ in range(3):
                    display.click(left + x, top + y)
                wait_until(lambda: display.screenshot(left, top, width, height).pixels == before.pixels, 5,
                           what="the square to turn back")
        finally:
            game.stop()
