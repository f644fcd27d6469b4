# Screen pictures as 8-bit RGB rows, and PNG files read and written through ImageMagick.

import re
import subprocess
from dataclasses import dataclass


class ImageError(Exception):
    """A picture file could not be read or written."""


@dataclass
class Image:
    width: int
    height: int
    pixels: bytes  # width * height * 3: red, green, blue, rows from the top

    def crop(self, x, y, width, height):
        return Image(width, height, b"".join(self.row(row)[x * 3 : (x + width) * 3] for row in range(y, y + height)))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def row(self, y):
        return self.pixels[y * self.width * 3 : (y + 1) * self.width * 3]

    def scaled(self, factor):
        """The picture enlarged by a whole factor: each pixel a square of factor x factor."""
        if factor == 1:
            return self
        rows = []
        for y in range(self.height):
            row, wide = self.row(y), bytearray(self.width * 3 * factor)
            for copy in range(factor):
                for channel in range(3):
                    wide[copy * 3 + channel :: 3 * factor] = row[channel::3]
            rows.append(bytes(wide) * factor)
        return Image(self.width * factor, self.height * factor, b"".join(rows))

    def reduced(self, factor):
        """Every factor-th pixel of every factor-th row, from the top left: the picture that
        scaled(factor) would enlarge into this one, if this one is such an enlargement."""
        if factor == 1:
            return self
        width, height = self.width // factor, self.height // factor
        rows = []
        for y in range(height):
            row, narrow = self.row(y * factor), bytearray(width * 3)
            for channel in range(3):
                narrow[channel::3] = row[channel :: 3 * factor][:width]
            rows.append(bytes(narrow))
        return Image(width, height, b"".join(rows))

    def differing_pixels(self, other):
        """The number of pixels that differ (all if the sizes differ) and the first of them."""
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height, None
        count, first = 0, None
        for y in range(self.height):
            a, b = self.row(y), other.row(y)
            if a == b:
                continue
            for x in range(self.width):
                if a[x * 3 : x * 3 + 3] != b[x * 3 : x * 3 + 3]:
                    count += 1
                    first = first or (x, y)
        return count, first

    def contains(self, needle):
        """True when needle appears in this picture pixel for pixel."""
        first = needle.row(0)
        for y in range(self.height - needle.height + 1):
            row = self.row(y)
            start = row.find(first)
            while start != -1:
                x = start // 3
                if start % 3 == 0 and all(
                    self.row(y + j)[x * 3 : (x + needle.width) * 3] == needle.row(j) for j in range(needle.height)
                ):
                    return True
                start = row.find(first, start + 1)
        return False

    def to_png(self, path):
        _magick(["-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-", f"png24:{path}"], self.pixels)


def read_png(path):
    """The colour channels of a PNG file; an alpha channel is dropped, not blended."""
    data = _magick([f"png:{path}", "-alpha", "off", "-depth", "8", "ppm:-"])
    header = re.match(rb"P6\s(\d+)\s(\d+)\s255\s", data)
    if not header:
        raise ImageError(f"{path}: ImageMagick gave no 8-bit picture")
    width, height = int(header.group(1)), int(header.group(2))
    pixels = data[header.end() :]
    if len(pixels) != width * height * 3:
        raise ImageError(f"{path}: ImageMagick gave {len(pixels)} bytes for {width} x {height} pixels")
    return Image(width, height, pixels)


def _magick(args, data=None):
    result = subprocess.run(["convert", *args], input=data, capture_output=True, timeout=60)
    if result.returncode != 0:
        raise ImageError(f"convert {' '.join(args)}: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout
