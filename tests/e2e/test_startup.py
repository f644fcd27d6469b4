# The Linux game's start and end on the display it is given: X, Wayland, or none that works.
"""Qt chooses the platform, as for any Qt program. Every way a window can fail to open ends
the game with its own line, Qt's cause after it and status 1; losing the Wayland compositor
ends it as losing the X display does."""

import socket
import subprocess
import time

import pytest
from compositor import HeadlessSway
from wendrel import START_SEED, qt_game_command, title_for
from xdisplay import wait_until

NO_WINDOW = "wendrel09: cannot open the main window (is there a display?)"
LOST = "wendrel09: lost the connection to the display"


@pytest.fixture
def command(request):
    return qt_game_command(request, "the Windows game does not start through Qt; Wine opens its own display")


def run(command, env, timeout=20):
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=timeout)
    return result.returncode, result.stderr.splitlines()


def test_no_window(command, tmp_path):
    """Each way of having no window: the game's line, then Qt's cause, and status 1 (Qt alone
    would abort)."""
    refusing = tmp_path / "wayland-refuses"  # a socket nobody listens on any more
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(str(refusing))
    listener.close()
    base = {"PATH": "/usr/bin:/bin", "HOME": str(tmp_path), "XDG_RUNTIME_DIR": str(tmp_path)}
    # (what, environment, a line Qt gives as the cause)
    table = [
        ("no display at all", {}, "could not connect to display"),
        ("an X display nobody serves", {"DISPLAY": ":799"}, "could not connect to display :799"),
        ("a Wayland socket that refuses", {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": str(refusing)},
         "Failed to create wl_display"),
        ("a Wayland session with a dead socket and no X", {"XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": str(refusing)},
         'Could not load the Qt platform plugin "wayland"'),
        ("no such platform plugin", {"QT_QPA_PLATFORM": "nosuchplatform"},
         'Could not find the Qt platform plugin "nosuchplatform"'),
    ]
    for what, env, cause in table:
        code, lines = run(command, {**base, **env})
        assert code == 1, f"{what}: exit status {code}, said {lines!r}"
        assert lines and lines[0] == NO_WINDOW, f"{what}: the game said {lines!r}"
        assert f"wendrel09: Qt: {cause}" in [line[: len("wendrel09: Qt: ") + len(cause)] for line in lines], f"{what}: Qt's cause {cause!r} is not among {lines!r}"


@pytest.mark.timeout(60)
def test_wayland(command, work_dir):
    """On a Wayland compositor the game runs natively, also beside a DISPLAY that is dead;
    when the compositor goes away it says so in one line and ends with status 1."""
    log = work_dir / "wayland-game.log"
    with HeadlessSway(work_dir) as sway:
        with open(log, "wb") as out:
            game = subprocess.Popen(command, env=sway.env(DISPLAY=":799"), stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        try:
            def shown():
                if game.poll() is not None:
                    pytest.fail(f"the game ended with status {game.returncode}: {log.read_text()!r}")
                return (title_for(START_SEED), "org.wendrel09.wendrel09") in sway.windows()

            wait_until(shown, 15, what="the game's window on the compositor")
            time.sleep(0.3)
            sway.kill()
            code = game.wait(timeout=10)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
    lines = log.read_text(errors="replace").splitlines()
    assert lines == [LOST], f"losing the compositor, the game said {lines!r}"
    assert code == 1, f"losing the compositor, exit status {code}"
