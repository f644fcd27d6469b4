# A bare X11 protocol connection over the display's local socket, for the harness's fast paths.
"""Used where xdotool or ImageMagick are too slow or too loose: exact click bursts
(xclicks.py) and frame timing (bench/startup/xgrab.py). Standard library only."""

import socket
import struct

from xsession import HarnessError


class XError(HarnessError):
    """The X server refused, failed a request or went away."""


def pad(n):
    """Bytes that bring n up to the protocol's four-byte units."""
    return (4 - n % 4) % 4


class XConnection:
    """Connected to the display's first screen: root window, width and height."""

    def __init__(self, display_name):
        number = display_name.lstrip(":").split(".")[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(f"/tmp/.X11-unix/X{number}")
        # Little-endian, protocol 11.0, no authorisation: the private Xvfb takes local clients.
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self.read(8)
        if head[0] != 1:
            raise XError("the X server refused the connection")
        body = self.read(struct.unpack_from("<H", head, 6)[0] * 4)
        vendor_length = struct.unpack_from("<H", body, 16)[0]
        screen = 32 + vendor_length + pad(vendor_length) + 8 * body[21]
        self.root = struct.unpack_from("<I", body, screen)[0]
        self.width, self.height = struct.unpack_from("<HH", body, screen + 20)

    def read(self, n):
        buffer = bytearray(n)
        view, got = memoryview(buffer), 0
        while got < n:
            count = self.sock.recv_into(view[got:], n - got)
            if count == 0:
                raise XError("the X server closed the connection")
            got += count
        return bytes(buffer)

    def close(self):
        self.sock.close()
