#!/usr/bin/python3
# Takes the README's picture of the game: the real program in its window, framed by a window
# manager on a private virtual display, part way through the start-up puzzle.
"""usage: scripts/screenshot.py [BUILD-DIR]

Builds the game and render-board in the release preset (or takes them from BUILD-DIR), starts
the game on a private Xvfb with openbox, plays the first CLICKS moves of render-board's solution
of the start-up puzzle (seed 3039) and writes the framed window to docs/screenshot.png. The
canvas in the picture must equal render-board's drawing of the same moves, pixel for pixel."""

import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools"))

from build_paths import RELEASE  # noqa: E402
from xdisplay import DisplayError, Program, VirtualDisplay, read_png, wait_until  # noqa: E402

OUTPUT = ROOT / "docs" / "screenshot.png"
CLICKS = 150  # about half the solution: the upper part connected, the lower part still red
CANVAS_WIDTH, CANVAS_HEIGHT = 672, 524
TIMEOUT = 20  # seconds for each thing to appear


def fail(message):
    print(f"scripts/screenshot.py: {message}", file=sys.stderr)
    sys.exit(1)


def expected_canvas(work, render_board, clicks):
    """render-board's picture of the start-up puzzle after the clicks."""
    picture = work / f"expected-{len(clicks)}.png"
    (work / "clicks").write_text("".join(f"{click}\n" for click in clicks))
    subprocess.run([str(render_board), "--clicks-file", str(work / "clicks"), "-o", str(picture)], check=True,
                   stdout=subprocess.DEVNULL)
    return read_png(picture)


def take(build, work):
    game, render_board = build / "wendrel09", build / "render-board"
    solution = subprocess.run([str(render_board), "--print-solution"], capture_output=True, check=True)
    clicks = solution.stdout.decode().split()[:CLICKS]
    if len(clicks) < CLICKS:
        fail(f"{render_board} gave no solution")
    start, after = expected_canvas(work, render_board, []), expected_canvas(work, render_board, clicks)

    with VirtualDisplay() as display:
        program = Program(display, [str(game)])
        try:
            window = wait_until(lambda: next(iter(display.find_windows(r"^Wendrel\.09 seed:")), None), TIMEOUT,
                                what="the game's window")
            inside = wait_until(lambda: display.geometry(window), TIMEOUT, what="the window's place")
            # The canvas fills the bottom of the window's inside, under the menu bar.
            canvas_y = inside.y + inside.height - CANVAS_HEIGHT

            def canvas_shows(picture):
                shot = display.screenshot(inside.x, canvas_y, CANVAS_WIDTH, CANVAS_HEIGHT)
                return shot.differing_pixels(picture)[0] == 0

            wait_until(lambda: canvas_shows(start), TIMEOUT, what="the start-up board")
            for click in clicks:
                x, y = (int(n) for n in click.split(","))
                display.click(inside.x + x, canvas_y + y)
            # Out of the picture, so the pointer does not light up a menu title.
            display.xdotool("mousemove", str(display.width - 1), str(display.height - 1))
            wait_until(lambda: canvas_shows(after), TIMEOUT,
                       what="the canvas to show render-board's picture of the same moves")
            left, right, top, bottom = display.frame_extents(window)
            picture = display.screenshot(inside.x - left, inside.y - top, inside.width + left + right,
                                         inside.height + top + bottom)
        finally:
            program.stop()
    # No date or time in the file, so the same game gives the same bytes.
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    raw = work / "screenshot.rgb"
    raw.write_bytes(picture.pixels)
    subprocess.run(["convert", "-size", f"{picture.width}x{picture.height}", "-depth", "8", f"rgb:{raw}", "-strip",
                    "-define", "png:exclude-chunks=date,time", f"png24:{OUTPUT}"], check=True)


def main():
    if len(sys.argv) > 2:
        fail("usage: scripts/screenshot.py [BUILD-DIR]")
    if len(sys.argv) == 2:
        build = Path(sys.argv[1]).resolve()
    else:
        build = RELEASE
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "release", "--target", "wendrel09", "render-board"],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory(prefix="wendrel-screenshot-") as work:
        try:
            take(build, Path(work))
        except DisplayError as failure:
            fail(str(failure))
    print(f"scripts/screenshot.py: {OUTPUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
