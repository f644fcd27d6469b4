# One X connection that reads the display's windows and pixels and sends exact click bursts.
"""Every question here is a few round trips on one connection, where a command-line tool
would start a process; screenshots of a whole small screen take a few milliseconds."""

import re
from dataclasses import dataclass

from Xlib import X, Xatom, display, error
from Xlib.ext import ge, xinput

from .image import Image


class DisplayError(Exception):
    """Something on the display did not behave; the message says what was expected."""


@dataclass
class Geometry:
    x: int  # absolute position of the window's inside on the screen
    y: int
    width: int
    height: int
    viewable: bool
    override_redirect: bool


class Connection:
    """Connected to the display's first screen."""

    def __init__(self, display_name):
        try:
            self.display = display.Display(display_name)
        except (error.DisplayError, OSError) as failure:
            raise DisplayError(f"cannot connect to the X display {display_name}: {failure}") from None
        screen = self.display.screen()
        self.root = screen.root
        self.width, self.height = screen.width_in_pixels, screen.height_in_pixels
        self._atoms = {}
        self._raw_releases = False

    def close(self):
        try:
            self.display.close()
        except (error.ConnectionClosedError, OSError):
            pass

    def set_resources(self, text):
        """Sets the root window's X resources (RESOURCE_MANAGER), as xrdb would, for the
        programs started after it; each line is "name:<tab>value"."""
        self.root.change_property(self.atom("RESOURCE_MANAGER"), Xatom.STRING, 8, text.encode())
        self.display.sync()

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.display.intern_atom(name)
        return self._atoms[name]

    # -- pixels -----------------------------------------------------------------------------

    def screenshot(self, x=0, y=0, width=None, height=None):
        """The screen's pixels in a rectangle, as the viewer sees them."""
        width = self.width if width is None else width
        height = self.height if height is None else height
        try:
            data = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
        except error.XError as failure:
            raise DisplayError(f"no screenshot of {width}x{height}+{x}+{y}: {failure}") from None
        # The server holds 24-bit pixels in four bytes: blue, green, red, unused.
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return Image(width, height, bytes(rgb))

    # -- windows ----------------------------------------------------------------------------

    def title(self, window):
        """The window's title as the window manager shows it; "" when it has none or is gone."""
        w = self.display.create_resource_object("window", window)
        try:
            name = w.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
            if name is not None:
                value = name.value
                return value.decode(errors="replace") if isinstance(value, bytes) else value
            name = w.get_wm_name()
        except error.XError:
            return ""
        if isinstance(name, bytes):
            return name.decode("latin-1")
        return name or ""

    def find_windows(self, name_regex=None):
        """Viewable windows anywhere in the tree whose title matches name_regex, in stacking
        order within each parent."""
        pattern = re.compile(name_regex) if name_regex is not None else None
        found, todo = [], [self.root]
        while todo:
            try:
                children = todo.pop().query_tree().children
            except error.XError:
                continue
            for child in children:
                try:
                    if child.get_attributes().map_state != X.IsViewable:
                        continue  # nothing below an unmapped window is on the screen
                except error.XError:
                    continue
                if pattern is None or pattern.search(self.title(child.id)):
                    found.append(child.id)
                todo.append(child)
        return found

    def popups(self):
        """Viewable windows that bypass the window manager, such as drop-down menus, with
        their geometries."""
        result = {}
        try:
            children = self.root.query_tree().children
        except error.XError:
            return result
        for child in children:
            g = self.geometry(child.id)
            if g and g.viewable and g.override_redirect:
                result[child.id] = g
        return result

    def geometry(self, window):
        """Where the window is and whether it is on the screen; None once it is gone."""
        w = self.display.create_resource_object("window", window)
        try:
            attributes = w.get_attributes()
            g = w.get_geometry()
            corner = self.root.translate_coords(w, -g.border_width, -g.border_width)
        except error.XError:
            return None
        return Geometry(corner.x, corner.y, g.width, g.height, attributes.map_state == X.IsViewable,
                        bool(attributes.override_redirect))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame around the window."""
        w = self.display.create_resource_object("window", window)
        try:
            extents = w.get_full_property(self.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        except error.XError:
            return (0, 0, 0, 0)
        return tuple(extents.value) if extents is not None and len(extents.value) == 4 else (0, 0, 0, 0)

    def active_window(self):
        """The window the window manager says has the focus, or None."""
        try:
            active = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), X.AnyPropertyType)
        except error.XError:
            return None
        return int(active.value[0]) if active is not None and len(active.value) and active.value[0] else None

    # -- clicks -----------------------------------------------------------------------------

    def click(self, x, y, button=1):
        """Moves to screen point (x, y), presses and releases, and returns once the server has
        delivered the release.

        The server carries out a pointer warp at once, while faked presses and releases wait
        in its input queue; in a fast burst a click would then land where a later warp put the
        pointer. The raw release event is sent only when the release is delivered to the
        window under the pointer, so waiting for it keeps every click where it was sent."""
        if not self._raw_releases:
            if not self.display.has_extension("XInputExtension") or not self.display.has_extension("XTEST"):
                raise DisplayError("the X server lacks the XInput or XTEST extension")
            # Raw events reach clients that do not grab the pointer from version 2.1 on.
            xinput.XIQueryVersion(display=self.display.display, opcode=self.display.display.get_extension_major(xinput.extname),
                                  major_version=2, minor_version=2)
            self.root.xinput_select_events([(xinput.AllMasterDevices, xinput.RawButtonReleaseMask)])
            self._raw_releases = True
        while self.display.pending_events():
            self.display.next_event()  # releases of earlier clicks, whoever made them
        self.root.warp_pointer(x, y)
        self.display.xtest_fake_input(X.ButtonPress, button)
        self.display.xtest_fake_input(X.ButtonRelease, button)
        self.display.flush()
        while True:
            event = self.display.next_event()
            if event.type == ge.GenericEventCode and getattr(event, "evtype", None) == xinput.RawButtonRelease:
                return

    # -- keys -------------------------------------------------------------------------------

    def give_keys(self, text):
        """Gives every character of text that no key types a spare key of its own, for good.

        xdotool types such a character by binding it to a key for one press and unbinding it
        straight after; a program that looks the key up only once the unbinding is done gets
        no character at all. With a key of its own, xdotool presses that key instead."""
        info = self.display.display.info
        first = info.min_keycode
        mapping = self.display.get_keyboard_mapping(first, info.max_keycode - first + 1)
        known = {keysym for keysyms in mapping for keysym in keysyms}
        spare = [first + i for i, keysyms in enumerate(mapping) if not any(keysyms)]
        for character in dict.fromkeys(text):
            code = ord(character)
            # Latin-1 characters are their own keysyms; X names any other by its code point.
            keysym = code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x1000000 | code
            if keysym in known:
                continue
            if not spare:
                raise DisplayError(f"no spare key left for {character!r}")
            self.display.change_keyboard_mapping(spare.pop(0), [(keysym, keysym)])
            known.add(keysym)
        self.display.sync()
