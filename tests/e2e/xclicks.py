# Bursts of mouse clicks that reach the game in order and where they were sent, however fast.
"""xdotool moves the pointer with XWarpPointer, which the X server carries out at once, while
the presses and releases it fakes through XTEST wait in the server's input queue; in a fast
burst a click is then delivered where a later move put the pointer. This client does the same
warp and XTEST presses, but after each release it waits for the server's raw XInput2 release
event, which the server sends only when it delivers the release to the window under the
pointer. The next warp therefore never overtakes a click. Plain X11 protocol over the
display's local socket; no library needed."""

import struct

from xsession import HarnessError
from xwire import XConnection, pad

WARP_POINTER, QUERY_EXTENSION, GET_INPUT_FOCUS = 41, 98, 43
XTEST_FAKE_INPUT = 2
XI_QUERY_VERSION, XI_SELECT_EVENTS = 47, 46
XI_ALL_MASTER_DEVICES = 1
XI_RAW_BUTTON_RELEASE = 16
BUTTON_PRESS, BUTTON_RELEASE = 4, 5
GENERIC_EVENT = 35


class ClickSender(XConnection):
    def __init__(self, display_name):
        super().__init__(display_name)
        self.xtest = self._extension(b"XTEST")
        self.xinput = self._extension(b"XInputExtension")
        self._request(struct.pack("<BBHHH", self.xinput, XI_QUERY_VERSION, 2, 2, 2), reply=True)
        mask = struct.pack("<HHI", XI_ALL_MASTER_DEVICES, 1, 1 << XI_RAW_BUTTON_RELEASE)
        self._request(struct.pack("<BBHIHxx", self.xinput, XI_SELECT_EVENTS, 3 + len(mask) // 4, self.root, 1) + mask)
        self.sync()

    def _next(self):
        """The next reply or event; an error from the server fails."""
        packet = self.read(32)
        if packet[0] == 0:
            raise HarnessError(f"X error {packet[1]} (request {packet[10]}.{struct.unpack_from('<H', packet, 8)[0]})")
        if packet[0] == 1 or (packet[0] & 0x7F) == GENERIC_EVENT:
            packet += self.read(struct.unpack_from("<I", packet, 4)[0] * 4)
        return packet

    def _request(self, data, reply=False):
        self.sock.sendall(data)
        if reply:
            while True:
                packet = self._next()
                if packet[0] == 1:
                    return packet

    def _extension(self, name):
        length = 2 + (len(name) + pad(len(name))) // 4
        reply = self._request(struct.pack("<BxHHxx", QUERY_EXTENSION, length, len(name)) + name
                              + b"\0" * pad(len(name)), reply=True)
        if not reply[8]:
            raise HarnessError(f"the X server lacks the {name.decode()} extension")
        return reply[9]

    def sync(self):
        self._request(struct.pack("<BxH", GET_INPUT_FOCUS, 1), reply=True)

    def _button(self, kind, button):
        return struct.pack("<BBHBBxxIIIIhhIxxBB", self.xtest, XTEST_FAKE_INPUT, 9, kind, button,
                           0, 0, 0, 0, 0, 0, 0, 0, 0)

    def click(self, x, y, button=1):
        """Moves to screen point (x, y), presses and releases, and waits until the release has
        been delivered."""
        warp = struct.pack("<BxHIIhhHHhh", WARP_POINTER, 6, 0, self.root, 0, 0, 0, 0, x, y)
        self.sock.sendall(warp + self._button(BUTTON_PRESS, button) + self._button(BUTTON_RELEASE, button))
        while True:
            packet = self._next()
            if (packet[0] & 0x7F) == GENERIC_EVENT and packet[1] == self.xinput \
                    and struct.unpack_from("<H", packet, 8)[0] == XI_RAW_BUTTON_RELEASE:
                return
