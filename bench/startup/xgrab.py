# Reads screen pixels straight from the X server over its local socket, fast enough to time frames.
"""One GetImage request of the X11 protocol per grab, a few milliseconds for a whole small
screen, where an ImageMagick screenshot takes tens of milliseconds. Plain sockets, no library."""

import struct

from xwire import XConnection, XError

GET_IMAGE, Z_PIXMAP = 73, 2


class ScreenGrabber(XConnection):
    """Grabs rectangles of the display's root window."""

    def grab(self, x=0, y=0, width=None, height=None):
        """The rectangle's pixels as the server holds them: 4 bytes each, blue, green, red, pad."""
        width = self.width if width is None else width
        height = self.height if height is None else height
        self.sock.sendall(struct.pack("<BBHIhhHHI", GET_IMAGE, Z_PIXMAP, 5, self.root, x, y, width, height,
                                      0xFFFFFFFF))
        while True:
            head = self.read(32)
            if head[0] == 0:
                raise XError(f"X error {head[1]} on GetImage")
            extra = struct.unpack_from("<I", head, 4)[0] * 4
            data = self.read(extra)
            if head[0] == 1:
                return bytes(data)


def to_rgb(data, width, height):
    """Server pixels (blue, green, red, pad) as plain RGB rows."""
    rgb = bytearray(width * height * 3)
    rgb[0::3] = data[2::4]
    rgb[1::3] = data[1::4]
    rgb[2::3] = data[0::4]
    return bytes(rgb)
