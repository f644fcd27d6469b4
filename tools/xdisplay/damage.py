# Changes of the screen as the X server reports them (DAMAGE), checked against its pixels.
"""Nothing polls the server: the watch sleeps until the server reports that something drew on
the screen, then reads back only the rectangle drawn on, to tell a real change from a redraw of
the same pixels."""

import select
import time

from Xlib import X
from Xlib.ext import damage

from .client import DisplayError


class ScreenChanges:
    """Watches the whole screen of a Connection for changed pixels."""

    def __init__(self, connection, masks=()):
        """masks: (x, y, width, height) rectangles; drawing wholly inside one is not a change."""
        self.x = connection
        display = connection.display
        if not display.has_extension("DAMAGE"):
            raise DisplayError("the X server lacks the DAMAGE extension")
        display.damage_query_version()
        self.damage = connection.root.damage_create(damage.DamageReportRawRectangles)
        self.masks = list(masks)
        self.picture = bytearray(self._grab(0, 0, connection.width, connection.height))

    def _grab(self, x, y, width, height):
        # Four bytes a pixel as the server holds them: blue, green, red, unused.
        return self.x.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data

    def _masked(self, area):
        return any(mx <= area.x and my <= area.y and area.x + area.width <= mx + mw and area.y + area.height <= my + mh
                   for mx, my, mw, mh in self.masks)

    def wait(self, timeout):
        """Waits up to timeout seconds for the screen to change; returns the time.monotonic()
        at which the server's report of the change arrived, or None when nothing changed."""
        display = self.x.display
        deadline = time.monotonic() + timeout
        while True:
            if not display.pending_events():
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([display], [], [], left)[0]:
                    return None
            arrived = time.monotonic()
            box = None
            while display.pending_events():
                event = display.next_event()
                if event.type != display.extension_event.DamageNotify or self._masked(event.area):
                    continue
                a = event.area
                box = (a.x, a.y, a.x + a.width, a.y + a.height) if box is None else (
                    min(box[0], a.x), min(box[1], a.y), max(box[2], a.x + a.width), max(box[3], a.y + a.height))
            if box is not None and self._changed(*box):
                return arrived

    def _changed(self, left, top, right, bottom):
        """Reads back the rectangle; True when it differs from the picture seen before, which
        is brought up to date."""
        left, top = max(left, 0), max(top, 0)
        right, bottom = min(right, self.x.width), min(bottom, self.x.height)
        if right <= left or bottom <= top:
            return False
        data = self._grab(left, top, right - left, bottom - top)
        stride, span, changed = self.x.width * 4, (right - left) * 4, False
        for row in range(bottom - top):
            start = (top + row) * stride + left * 4
            line = data[row * span : (row + 1) * span]
            if self.picture[start : start + span] != line:
                self.picture[start : start + span] = line
                changed = True
        return changed

    def rgb(self):
        """The screen as last seen, as red, green, blue rows."""
        rgb = bytearray(self.x.width * self.x.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = self.picture[2::4], self.picture[1::4], self.picture[0::4]
        return bytes(rgb)

    def close(self):
        self.x.display.damage_destroy(self.damage)
        self.x.display.flush()
