# What a screen reader hears of the Linux game: its windows, board, menus and seed field, read through AT-SPI.
"""The game runs on a session bus of its own, with the accessibility bus that AT-SPI starts on
it, and the tree of what it shows is read with pyatspi, as Orca would."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest
from wendrel import SEED_DIALOG
from xdisplay import DisplayError, wait_until

# Prints the game's accessible tree as JSON: [role, name, [children...]].
READ_TREE = """
import json, pyatspi
def tree(node, depth=0):
    kids = [node.getChildAtIndex(i) for i in range(node.childCount)] if depth < 8 else []
    return [node.getRoleName(), node.name, [tree(k, depth + 1) for k in kids if k is not None]]
apps = [app for app in pyatspi.Registry.getDesktop(0) if app is not None and app.name == "wendrel09"]
print(json.dumps([tree(app) for app in apps]))
"""

# Prints what Orca is told as focus moves, a JSON line [role, name] for each object that gains
# it, after a first line "listening".
HEAR_FOCUS = """
import json, pyatspi
def heard(event):
    if event.detail1 == 1:
        print(json.dumps([event.source.getRoleName(), event.source.name]), flush=True)
pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
print("listening", flush=True)
pyatspi.Registry.start()
"""


@pytest.fixture
def bus(session):
    if any("wine" in Path(part).name for part in session.command):
        pytest.skip("the Windows game speaks to screen readers through Windows' own accessibility, not AT-SPI")
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    address = daemon.stdout.readline().strip()
    env = session.display.env
    saved = {k: env.get(k) for k in ("DBUS_SESSION_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")}
    env.update(DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    try:
        read(env)  # starts the accessibility bus before the game looks for it
        yield env
    finally:
        for key, value in saved.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        os.killpg(daemon.pid, 15)
        daemon.wait()


def read(env):
    result = subprocess.run([sys.executable, "-c", READ_TREE], env=env, capture_output=True, text=True, timeout=30)
    assert result.returncode == 0, f"pyatspi failed: {result.stderr}"
    return json.loads(result.stdout)


def find(tree, role=None, name=None):
    """Every node of the tree with that role and name (either may be left open)."""
    found = []
    role_, name_, children = tree
    if (role is None or role_ == role) and (name is None or name_ == name):
        found.append(tree)
    for child in children:
        found += find(child, role, name)
    return found


@pytest.mark.timeout(60)
def test_accessible_names(session, bus):
    game = session.start_game()
    app = wait_until(lambda: read(bus), 10, what="the game on the accessibility bus")[0]
    frames = find(app, "frame")
    assert [name for _, name, _ in frames] == [game.title()], f"the game's frames are {frames!r}"
    assert find(frames[0], name="Board"), "nothing in the main window is named Board"
    # The "?" title shows as it is and is read as the word it stands for, in the bar and as its
    # menu's name.
    bars = find(app, "menu bar")
    assert len(bars) == 1, f"the game's menu bars are {bars!r}"
    assert [(role, name) for role, name, _ in bars[0][2]] == [("menu item", "Game"), ("menu item", "Help")]
    for title in ("Game", "Help"):
        assert find(app, "popup menu", title), f"no popup menu is named {title!r}"
    game.choose_seed()
    dialog = game.wait_window(SEED_DIALOG)
    fields = wait_until(lambda: [node for tree in read(bus) for node in find(tree, "text")], 10,
                        what="the seed field on the accessibility bus")
    assert [name for _, name, _ in fields] == ["Please make your input:"], f"the seed dialog's text fields are {fields!r}"
    game.keys("Escape")
    game.wait_gone(dialog)


@pytest.mark.timeout(60)
def test_menu_titles_heard_as_focus_moves(session, bus):
    """A click on the first title and Right, as a player moves through the bar: Orca is told
    each title as it takes the focus, "?" as "Help"."""
    game = session.start_game()
    wait_until(lambda: read(bus), 10, what="the game on the accessibility bus")
    log, errors = session.work_dir / "focus-heard.log", session.work_dir / "focus-heard.err"
    with open(log, "w") as out, open(errors, "w") as err:
        listener = subprocess.Popen([sys.executable, "-c", HEAR_FOCUS], env=bus, stdout=out, stderr=err)

    def heard():
        return [tuple(json.loads(line)) for line in log.read_text().splitlines()[1:]]

    try:
        wait_until(lambda: log.read_text().startswith("listening\n"), 10,
                   what=f"the focus listener (its errors go to {errors})")
        game.open_menu(1)
        help_title = ("menu item", "Help")
        try:
            wait_until(lambda: help_title in heard(), 5, what="Help to be heard")
        except DisplayError:
            pass  # what was heard instead is told below
        everything = heard()
        assert help_title in everything, f"Orca heard {everything!r}"
        # A title may be told more than once as it takes the focus (the click, then its menu open).
        upto = everything[: everything.index(help_title) + 1]
        titles = [item for i, item in enumerate(upto) if i == 0 or upto[i - 1] != item]
        assert titles == [("menu item", "Game"), help_title], f"Orca heard {everything!r}"
    finally:
        listener.terminate()
        listener.wait()
    game.keys("Escape")
