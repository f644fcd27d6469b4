# The desktops the Linux game is played on in the end-to-end run: how each is set up on the display.
"""Each desktop is what a player's session gives a Qt program: a platform theme and its font,
X resources, Qt's own scale, or a Wayland compositor in place of X. `pytest-3 tests/e2e --desktops gnome,font-14` plays the
scenarios marked every_desktop on each one named (the others stay on plain openbox); a
scenario a desktop cannot play is skipped with the reason its row gives."""

from dataclasses import dataclass, field
from pathlib import Path


@dataclass(frozen=True)
class Desktop:
    name: str
    what: str
    env: dict = field(default_factory=dict)
    # The GTK 3 font that Qt's GTK platform theme (qt6-gtk-platformtheme) takes the
    # application's font from, as a GNOME, XFCE or MATE session's settings give it.
    gtk_font: str = None
    # The X resources a session's desktop sets on the root window (as xrdb would).
    resources: str = ""
    scale: int = 1  # device pixels per canvas pixel
    # The least menu bar height that shows the desktop's font and style took effect: without
    # it a missing theme plugin would leave plain Qt, and the row would pass unchanged.
    least_menu_bar: int = 0
    # scenario name (or "*", every one) -> why this desktop skips it
    cannot: dict = field(default_factory=dict)
    # The display server: "x" (Xvfb with openbox) or "wayland" (a headless sway).
    server: str = "x"
    # Why the window manager's frame has no close box to click, where it has none.
    no_close_box: str = None
    # What the window manager does with a window dragged by its title bar, where it moves it.
    title_bar_moves: str = None

    def screen(self):
        """The virtual screen's size: room for the window at its scale."""
        return (1024 * self.scale, 768 * self.scale)

    def apply(self, display, folder):
        """Sets the desktop up on a freshly started display: environment, GTK settings, X
        resources."""
        display.env.update(self.env)
        if self.gtk_font:
            config = Path(folder) / f"config-{self.name}"
            (config / "gtk-3.0").mkdir(parents=True, exist_ok=True)
            (config / "gtk-3.0" / "settings.ini").write_text(f"[Settings]\ngtk-font-name={self.gtk_font}\n")
            display.env["XDG_CONFIG_HOME"] = str(config)
        if self.resources:
            display.set_resources(self.resources)


GTK = {"XDG_CURRENT_DESKTOP": "GNOME"}

DESKTOPS = {d.name: d for d in [
    Desktop("openbox", "plain openbox, Qt's own style and 9-point font"),
    Desktop("gnome", "GNOME-like: the GTK 3 platform theme, Cantarell 11", GTK, gtk_font="Cantarell 11",
            least_menu_bar=23),
    Desktop("font-12", "XFCE-like with a 12-point font: the GTK 3 platform theme, DejaVu Sans 12",
            {"XDG_CURRENT_DESKTOP": "XFCE"}, gtk_font="DejaVu Sans 12", least_menu_bar=24),
    Desktop("font-14", "a 14-point font: the GTK 3 platform theme, DejaVu Sans 14", GTK,
            gtk_font="DejaVu Sans 14", least_menu_bar=27),
    Desktop("scale-2", "twice the pixels: Xft.dpi 192, which Qt scales by 2", resources="Xft.dpi:\t192\n", scale=2),
    Desktop("scale-1.25", "a quarter more pixels: QT_SCALE_FACTOR 1.25", {"QT_SCALE_FACTOR": "1.25"},
            cannot={"*": "at 1.25x Qt smooths the canvas picture across device pixels, so there is no exact "
                         "picture to compare; test_scaled_presses.py plays the presses there"}),
    Desktop("wayland", "native Wayland on a headless compositor (sway), input through its virtual devices",
            server="wayland",
            no_close_box="sway's title bars have no buttons: a window is closed with a key binding (Alt+F4 here)",
            title_bar_moves="sway moves a floating window dragged by its title bar (the X display's openbox "
                            "does not)"),
]}


def chosen(names):
    """The desktops a comma-separated list names, in its order; unknown names are an error."""
    picked = [name.strip() for name in names.split(",") if name.strip()]
    unknown = [name for name in picked if name not in DESKTOPS]
    if unknown:
        raise ValueError(f"no desktop named {', '.join(unknown)}; there are {', '.join(DESKTOPS)}")
    return [DESKTOPS[name] for name in picked]
