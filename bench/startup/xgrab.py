# Reads screen pixels straight from the X server over its local socket, fast enough to time frames.
"""One GetImage request of the X11 protocol per grab, a few milliseconds for a whole small
screen, where an ImageMagick screenshot takes tens of milliseconds. Plain sockets, no library."""

import socket
import struct

GET_IMAGE, Z_PIXMAP = 73, 2


def _pad(n):
    return (4 - n % 4) % 4


class ScreenGrabber:
    def __init__(self, display_name):
        number = display_name.lstrip(":").split(".")[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(f"/tmp/.X11-unix/X{number}")
        # Little-endian, protocol 11.0, no authorisation: the private Xvfb takes local clients.
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        if head[0] != 1:
            raise RuntimeError("the X server refused the connection")
        body = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        vendor_length = struct.unpack_from("<H", body, 16)[0]
        formats = body[21]
        screen = 32 + vendor_length + _pad(vendor_length) + 8 * formats
        self.root = struct.unpack_from("<I", body, screen)[0]
        self.width, self.height = struct.unpack_from("<HH", body, screen + 20)

    def _read(self, n):
        buffer = bytearray(n)
        view, got = memoryview(buffer), 0
        while got < n:
            count = self.sock.recv_into(view[got:], n - got)
            if count == 0:
                raise RuntimeError("the X server closed the connection")
            got += count
        return buffer

    def grab(self, x=0, y=0, width=None, height=None):
        """The rectangle's pixels as the server holds them: 4 bytes each, blue, green, red, pad."""
        width = self.width if width is None else width
        height = self.height if height is None else height
        self.sock.sendall(struct.pack("<BBHIhhHHI", GET_IMAGE, Z_PIXMAP, 5, self.root, x, y, width, height,
                                      0xFFFFFFFF))
        while True:
            head = self._read(32)
            if head[0] == 0:
                raise RuntimeError(f"X error {head[1]} on GetImage")
            extra = struct.unpack_from("<I", head, 4)[0] * 4
            data = self._read(extra)
            if head[0] == 1:
                return bytes(data)

    def close(self):
        self.sock.close()


def to_rgb(data, width, height):
    """Server pixels (blue, green, red, pad) as plain RGB rows."""
    rgb = bytearray(width * height * 3)
    rgb[0::3] = data[2::4]
    rgb[1::3] = data[1::4]
    rgb[2::3] = data[0::4]
    return bytes(rgb)
