# A player's pointer and keyboard on a wlroots compositor, through its virtual input devices.
"""A compositor started without input devices (a headless one) gives its clients no pointer
and no keyboard; wlroots' compositors (sway among them) let a client make virtual ones
(wlr-virtual-pointer-unstable-v1, virtual-keyboard-unstable-v1). This client speaks the
Wayland wire protocol itself, so it needs nothing but the compositor's socket.

Both devices live as long as the client: the seat then offers a pointer and a keyboard all
along, and a program that takes them once sees every event that follows. Events leave in
the order they are sent; each call returns once the compositor has handled them (a
wl_display.sync round trip), so a picture taken after it shows what they did, as soon as
the program has drawn it."""

import array
import os
import socket
import struct
import time

# The buttons X calls 1, 2 and 3 (left, middle, right), as the kernel's input codes.
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}
# X's buttons 4 and 5 are one notch of the wheel up and down.
WHEEL = {4: -1, 5: 1}
NOTCH = 15.0  # the axis distance of one notch, as libinput reports a wheel's

# The keyboard's keys: every printable ASCII character, the named keys the scenarios press,
# and the modifiers. Names are X keysym names, which xkbcommon shares.
NAMED_KEYS = ["Return", "Escape", "Tab", "BackSpace", "Delete", "Insert", "Home", "End", "Left", "Right",
              "Up", "Down", "Prior", "Next", "Menu"] + [f"F{n}" for n in range(1, 13)]
MODIFIERS = {"shift": ("Shift_L", "Shift", 1), "ctrl": ("Control_L", "Control", 4),
             "alt": ("Alt_L", "Mod1", 8), "super": ("Super_L", "Mod4", 64)}
KEY_ALIASES = {"space": " ", "Page_Up": "Prior", "Page_Down": "Next", "control": "ctrl"}


class WaylandError(Exception):
    """The compositor refused a request, or could not be reached."""


class _Connection:
    """One connection to the compositor: requests out, events in, object ids handed out."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            self.sock.connect(str(path))
        except OSError as failure:
            raise WaylandError(f"cannot connect to the Wayland socket {path}: {failure}") from None
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.handlers = {}  # object id -> function(opcode, payload)

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, *args, fds=()):
        """A request; args are ints (32-bit, signed if negative), floats (24.8 fixed), str or bytes."""
        body = b""
        for arg in args:
            if isinstance(arg, float):
                body += struct.pack("<i", round(arg * 256))
            elif isinstance(arg, int):
                body += struct.pack("<i" if arg < 0 else "<I", arg)
            else:
                data = (arg.encode() if isinstance(arg, str) else arg) + b"\0"
                body += struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)
        message = struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body
        if fds:
            self.sock.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))])
        else:
            self.sock.sendall(message)

    def dispatch(self):
        """Reads the events that came and hands each to its object's handler."""
        data = self.sock.recv(65536)
        if not data:
            raise WaylandError("the compositor closed the connection")
        self.buffer += data
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if len(self.buffer) < size:
                break
            payload, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and word & 0xFFFF == 0:  # wl_display.error
                _, code = struct.unpack_from("<II", payload)
                raise WaylandError(f"the compositor refused a request (error {code}): {_string(payload, 8)}")
            handler = self.handlers.get(obj)
            if handler:
                handler(word & 0xFFFF, payload)

    def roundtrip(self):
        """Returns once the compositor has handled every request sent before."""
        callback, done = self.new_id(), []
        self.handlers[callback] = lambda opcode, payload: done.append(True)
        self.send(1, 0, callback)  # wl_display.sync
        while not done:
            self.dispatch()
        del self.handlers[callback]

    def close(self):
        self.sock.close()


def _string(payload, offset):
    (length,) = struct.unpack_from("<I", payload, offset)
    return payload[offset + 4 : offset + 4 + length - 1].decode(errors="replace")


def _now():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


def _keymap(keysyms):
    """An XKB keymap giving each keysym a key of its own, in order from evdev code 1, and the
    modifiers their usual real modifiers."""
    codes = "".join(f"<K{i}> = {i + 8};" for i in range(1, len(keysyms) + 1))
    keys = "".join(f"key <K{i}> {{[ {sym} ]}};" for i, sym in enumerate(keysyms, 1))
    mods = "".join(f"modifier_map {real} {{ <K{keysyms.index(sym) + 1}> }};" for sym, real, _ in MODIFIERS.values())
    return (f'xkb_keymap {{ xkb_keycodes "wendrel" {{ minimum = 8; maximum = {len(keysyms) + 9}; {codes} }};'
            f' xkb_types "wendrel" {{ include "complete" }}; xkb_compat "wendrel" {{ include "complete" }};'
            f' xkb_symbols "wendrel" {{ {keys} {mods} }}; }};\n')


class VirtualInput:
    """A virtual pointer and keyboard on the compositor's first seat. Positions are in the
    compositor's layout (its screen), width x height."""

    def __init__(self, socket_path, width, height):
        self.width, self.height = width, height
        self.wire = _Connection(socket_path)
        globals_ = {}

        def on_global(opcode, payload):
            if opcode == 0:
                (name,) = struct.unpack_from("<I", payload)
                globals_.setdefault(_string(payload, 4), name)

        registry = self.wire.new_id()
        self.wire.handlers[registry] = on_global
        self.wire.send(1, 1, registry)  # wl_display.get_registry
        self.wire.roundtrip()
        needed = ["wl_seat", "zwlr_virtual_pointer_manager_v1", "zwp_virtual_keyboard_manager_v1"]
        missing = [name for name in needed if name not in globals_]
        if missing:
            raise WaylandError(f"the compositor offers no {', '.join(missing)}")
        bound = {}
        for interface in needed:
            bound[interface] = self.wire.new_id()
            # wl_registry.bind, at version 1, which has every request used here
            self.wire.send(registry, 0, globals_[interface], interface, 1, bound[interface])
        self.pointer, self.keyboard = self.wire.new_id(), self.wire.new_id()
        seat = bound["wl_seat"]
        self.wire.send(bound["zwlr_virtual_pointer_manager_v1"], 0, seat, self.pointer)
        self.wire.send(bound["zwp_virtual_keyboard_manager_v1"], 0, seat, self.keyboard)
        self.keysyms = [f"0x{code:x}" for code in range(0x20, 0x7F)] + NAMED_KEYS
        self.keysyms += [sym for sym, _, _ in MODIFIERS.values()]
        keymap = _keymap(self.keysyms).encode() + b"\0"
        fd = os.memfd_create("wendrel-keymap", os.MFD_CLOEXEC)
        try:
            os.write(fd, keymap)
            self.wire.send(self.keyboard, 0, 1, len(keymap), fds=[fd])  # keymap, XKB v1
            self.wire.roundtrip()
        finally:
            os.close(fd)

    def close(self):
        self.wire.close()

    # -- the pointer ------------------------------------------------------------------------

    def _motion(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise WaylandError(f"({x}, {y}) is off the {self.width} x {self.height} screen")
        self.wire.send(self.pointer, 1, _now(), x, y, self.width, self.height)  # motion_absolute
        self.wire.send(self.pointer, 4)  # frame

    def move(self, *points):
        """Moves the pointer through each screen point in turn."""
        for x, y in points:
            self._motion(x, y)
        self.wire.roundtrip()

    def button(self, button, pressed):
        """Presses or releases an X-numbered button where the pointer is; 4 and 5 turn the
        wheel a notch (on press only, as X's wheel buttons do)."""
        if button in WHEEL:
            if pressed:
                self.wire.send(self.pointer, 5, 0)  # axis_source: wheel
                self.wire.send(self.pointer, 7, _now(), 0, WHEEL[button] * NOTCH, WHEEL[button])  # axis_discrete
                self.wire.send(self.pointer, 4)
        else:
            self.wire.send(self.pointer, 2, _now(), BUTTONS[button], 1 if pressed else 0)
            self.wire.send(self.pointer, 4)
        self.wire.roundtrip()

    def click(self, x, y, button=1):
        self.move((x, y))
        self.button(button, True)
        self.button(button, False)

    # -- the keyboard -----------------------------------------------------------------------

    def _code(self, name):
        """The evdev code of the key whose keysym is name (a character or an X keysym name)."""
        name = KEY_ALIASES.get(name, name)
        sym = f"0x{ord(name):x}" if len(name) == 1 else name
        if sym not in self.keysyms:
            raise WaylandError(f"the virtual keyboard has no key {name!r}")
        return self.keysyms.index(sym) + 1

    def _key(self, code, pressed):
        self.wire.send(self.keyboard, 1, _now(), code, 1 if pressed else 0)

    def key(self, combo):
        """Presses and releases one key with its modifiers, written as xdotool writes them:
        "Return", "ctrl+c", "shift+Right", "alt+F4"."""
        *mods, name = combo.split("+") if combo != "+" else ["+"]
        mods = [KEY_ALIASES.get(m.lower(), m.lower()) for m in mods]
        unknown = [m for m in mods if m not in MODIFIERS]
        if unknown:
            raise WaylandError(f"no modifier {unknown[0]!r} in {combo!r}")
        mask = 0
        for mod in mods:
            sym, _, bit = MODIFIERS[mod]
            self._key(self.keysyms.index(sym) + 1, True)
            mask |= bit
            self.wire.send(self.keyboard, 2, mask, 0, 0, 0)  # modifiers
        code = self._code(name)
        self._key(code, True)
        self._key(code, False)
        for mod in reversed(mods):
            sym, _, bit = MODIFIERS[mod]
            self._key(self.keysyms.index(sym) + 1, False)
            mask &= ~bit
            self.wire.send(self.keyboard, 2, mask, 0, 0, 0)
        self.wire.roundtrip()

    def type(self, text):
        """Types each character of printable ASCII text with a key of its own."""
        for character in text:
            self.key(character)
