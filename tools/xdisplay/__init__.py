# Drives a private X display: the virtual screen, the programs on it, its windows and its pixels.
"""Nothing here knows the program under test or its toolkit, so the same calls drive a Qt
program and a Windows program under Wine, and time any desktop program's start-up. Windows,
pictures and clicks go over one X connection (python3-xlib); keys and typing go through
xdotool, which maps characters to keys; PNG files are read and written by ImageMagick."""

from .client import Connection, Geometry
from .image import Image, read_png
from .server import DisplayError, Program, VirtualDisplay, end_process, wait_until

__all__ = ["Connection", "DisplayError", "Geometry", "Image", "Program", "VirtualDisplay", "end_process", "read_png",
           "wait_until"]
