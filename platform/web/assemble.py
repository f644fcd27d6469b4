#!/usr/bin/env python3
# Puts the browser game together as one self-contained page: shell, style and program.
"""usage: assemble.py --program wendrel09.js --boundary page_boundary.js --shell platform/web/
                   --icon16 assets/icon-16.png --output wendrel09.html

The shell is this folder's wendrel09.html, page.css, program-start.js and page.js; the boundary script is what
boundary.py made of boundary.json for the page. The program's .wasm file lies beside its .js
file; it goes into the page's head as base64 text, which program-start.js compiles at once. The 16-pixel icon is in the
page from the first paint, before the program hands over its own copy. Nothing in the page
refers to another file, and the Content-Security-Policy lets only the page's own scripts run:
their SHA-256 hashes replace @SCRIPT_HASHES@."""
import argparse
import base64
import hashlib
import re
import sys
from pathlib import Path


def script_text(text, what):
    """Text that can stand inside a <script> element as it is."""
    if "</script" in text.lower():
        sys.exit(f"assemble.py: {what} contains </script and cannot be inlined")
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--boundary", required=True, type=Path)
    parser.add_argument("--shell", required=True, type=Path)
    parser.add_argument("--icon16", required=True, type=Path)
    parser.add_argument("--output", required=True, type=Path)
    args = parser.parse_args()

    parts = {
        "@PAGE_CSS@": (args.shell / "page.css").read_text(),
        "@PAGE_BOUNDARY_JS@": script_text(args.boundary.read_text(), args.boundary.name),
        "@PAGE_JS@": script_text((args.shell / "page.js").read_text(), "page.js"),
        "@PROGRAM_START_JS@": script_text((args.shell / "program-start.js").read_text(), "program-start.js"),
        "@PROGRAM_JS@": script_text(args.program.read_text(), args.program.name),
        "@PROGRAM_WASM@": base64.b64encode(args.program.with_suffix(".wasm").read_bytes()).decode(),
        "@ICON16_DATA@": "data:image/png;base64," + base64.b64encode(args.icon16.read_bytes()).decode(),
    }
    page = (args.shell / "wendrel09.html").read_text()
    # One pass over the template, so that no filled-in part is searched for placeholders.
    pieces = []
    rest = page
    while True:
        found = [(rest.find(key), key) for key in parts if rest.find(key) >= 0]
        if not found:
            pieces.append(rest)
            break
        at, key = min(found)
        pieces += [rest[:at], parts[key]]
        rest = rest[at + len(key):]
    args.output.write_text(with_script_hashes("".join(pieces)))


def with_script_hashes(page):
    """The page with the hashes of its scripts in its policy. A script's hash covers its text
    exactly as it stands between the tags; data blocks (a type other than JavaScript) never run."""
    hashes = []
    for attributes, text in re.findall(r"<script([^>]*)>(.*?)</script>", page, re.DOTALL):
        if "type=" in attributes:
            continue
        digest = base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()
        hashes.append(f"'sha256-{digest}'")
    if page.count("@SCRIPT_HASHES@") != 1 or not hashes:
        sys.exit("assemble.py: the shell needs one @SCRIPT_HASHES@ in its policy and at least one script")
    return page.replace("@SCRIPT_HASHES@", " ".join(hashes))


if __name__ == "__main__":
    main()
