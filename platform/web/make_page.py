#!/usr/bin/env python3
# Makes the browser game's page and its installable site from their parts, in one pass.
"""usage: make_page.py --program wendrel09.js --facts game-facts.json --shell platform/web/
                    --icons assets/ --page wendrel09.html --site site/

The parts: the shell in this folder (wendrel09.html with its placeholders, page.css,
program-start.js, page.js, register-worker.js and service-worker.js), the program (its .js
file and the .wasm beside it), the game's facts (the canvas size and the title, as game-facts
prints them from the game's own constants) and the art (the icons tilegen draws).

The page is one self-contained file: the .wasm as base64 text in the head, which
program-start.js compiles at once, the scripts inline, and a Content-Security-Policy that lets
nothing load and only those scripts run, each named by its SHA-256. The site is the same page
as index.html with a first script that registers the worker, a manifest, the home-screen icons
and a service worker that keeps exactly these files for playing offline; its policy also allows
the worker and the manifest from the site itself. Each script's hash is worked out once, for
whichever of the two holds it.

The worker's cache is named after a hash of the other files, so that a new build is a new
cache, and the worker knows every file's SHA-256, so that it keeps only a whole build."""
import argparse
import base64
import hashlib
import json
import re
import shutil
import sys
from pathlib import Path

# The page's own two colours: behind the window, and the caption's, which is also the colour a
# phone gives its bars while the installed game is open.
PAGE_BACKGROUND = "#3a6ea5"
CAPTION_COLOUR = "#2b5797"

ICONS = [("icon-192.png", 192, "any"), ("icon-512.png", 512, "any"), ("icon-maskable-512.png", 512, "maskable")]
MANIFEST = "manifest.webmanifest"
WORKER = "service-worker.js"
# V8 takes this first line to compile all of a script's functions with it, rather than each at
# its first call: the start-up calls nearly all of them. Other engines read a comment.
COMPILE_EAGERLY = "//# allFunctionsCalledOnLoad\n"


def script_without_comments(text):
    """page.js without its whole-line comments: the page carries the code, the sources its notes
    (page.js has no text in which a line could start with //)."""
    return "".join(line for line in text.splitlines(keepends=True) if not line.lstrip().startswith("//"))


def style_without_comments(text):
    """page.css without its comments and the blank lines they leave."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return "".join(line for line in text.splitlines(keepends=True) if line.strip())


def fail(message):
    sys.exit(f"make_page.py: {message}")


def sha256_source(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


class Script:
    """A script the page runs, inline, and its policy source, worked out once."""

    def __init__(self, text, what):
        if "</script" in text.lower():
            fail(f"{what} contains </script and cannot be inlined")
        self.text = text
        self.source = sha256_source(text)

    def element(self):
        return f"<script>{self.text}</script>"


def policy(scripts, site):
    """The Content-Security-Policy: nothing may load or connect, only these scripts run (and
    the program compile), and on the site its worker and manifest come from itself."""
    directives = [
        ("default-src", ["'none'"]),
        ("script-src", [script.source for script in scripts] + ["'wasm-unsafe-eval'"]),
        ("style-src", ["'unsafe-inline'"]),
        ("img-src", ["data:", "'self'"] if site else ["data:"]),
    ]
    if site:
        directives += [("worker-src", ["'self'"]), ("manifest-src", ["'self'"])]
    return "; ".join(" ".join([name, *sources]) for name, sources in directives)


def filled(template, parts):
    """The template with each @NAME@ replaced by its part, in one pass, so that no filled-in
    part is searched for placeholders; every placeholder must be known and every part used."""
    pieces = template.split("@")
    if len(pieces) % 2 == 0:
        fail("the shell has an @ with no partner")
    used = set(pieces[1::2])
    if used != set(parts):
        fail(f"the shell's placeholders {sorted(used)} are not the parts {sorted(parts)}")
    return "".join(part if i % 2 == 0 else parts[part] for i, part in enumerate(pieces))


def manifest(title):
    return {
        "name": title,
        "short_name": title,
        "description": "Turn the pipes until every piece is connected to the source.",
        "lang": "en",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": PAGE_BACKGROUND,
        "theme_color": CAPTION_COLOUR,
        "icons": [
            {"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": purpose}
            for name, size, purpose in ICONS
        ],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--facts", required=True, type=Path)
    parser.add_argument("--shell", required=True, type=Path)
    parser.add_argument("--icons", required=True, type=Path)
    parser.add_argument("--page", required=True, type=Path)
    parser.add_argument("--site", required=True, type=Path)
    args = parser.parse_args()
    shell = args.shell
    facts = json.loads(args.facts.read_text())
    width, height, title = facts["canvasWidth"], facts["canvasHeight"], facts["title"]

    program_start = Script("\n" + (shell / "program-start.js").read_text(), "program-start.js")
    register = Script("\n" + (shell / "register-worker.js").read_text(), "register-worker.js")
    program = Script(COMPILE_EAGERLY + args.program.read_text() + "\n", args.program.name)
    page_script = Script(COMPILE_EAGERLY + script_without_comments((shell / "page.js").read_text()) + "\n", "page.js")
    # The game's canvas size and the page's colours, for page.css.
    constants = (f":root {{ --canvas-width: {width}px; --canvas-height: {height}px; "
                 f"--page-background: {PAGE_BACKGROUND}; --caption: {CAPTION_COLOUR}; }}\n")
    common = {
        "GAME_TITLE": title,
        "CANVAS_WIDTH": str(width),
        "CANVAS_HEIGHT": str(height),
        "ICON16_DATA": "data:image/png;base64," + base64.b64encode((args.icons / "icon-16.png").read_bytes()).decode(),
        "PROGRAM_WASM": base64.b64encode(args.program.with_suffix(".wasm").read_bytes()).decode(),
        "PROGRAM_START_SCRIPT": program_start.element(),
        "PAGE_CSS": constants + style_without_comments((shell / "page.css").read_text()),
        "PROGRAM_SCRIPT": program.element(),
        "PAGE_SCRIPT": page_script.element(),
    }
    template = (shell / "wendrel09.html").read_text()
    single = filled(template, {
        **common,
        "POLICY": policy([program_start, program, page_script], site=False),
        "SITE_HEAD": "",
        "SITE_SCRIPT": "",
    })
    index = filled(template, {
        **common,
        "POLICY": policy([program_start, register, program, page_script], site=True),
        "SITE_HEAD": (f'<meta name="theme-color" content="{CAPTION_COLOUR}">\n'
                      f'<link rel="manifest" href="{MANIFEST}">\n'
                      f'<link rel="apple-touch-icon" href="{ICONS[0][0]}">\n'),
        "SITE_SCRIPT": register.element() + "\n",
    })

    files = {
        "index.html": index.encode(),
        MANIFEST: (json.dumps(manifest(title), indent=2) + "\n").encode(),
    }
    for name, _, _ in ICONS:
        files[name] = (args.icons / name).read_bytes()
    digests = {name: hashlib.sha256(data).hexdigest() for name, data in files.items()}
    version = hashlib.sha256(json.dumps(digests, sort_keys=True).encode()).hexdigest()[:16]
    worker = filled((shell / WORKER).read_text(), {
        "CACHE_VERSION": json.dumps(version),
        "SITE_FILES": json.dumps(digests, indent=2),
    })
    files[WORKER] = worker.encode()

    args.page.write_text(single)
    # A fresh folder, so that the site holds exactly its files.
    staging = args.site.with_name(args.site.name + ".new")
    shutil.rmtree(staging, ignore_errors=True)
    staging.mkdir(parents=True)
    for name, data in files.items():
        (staging / name).write_bytes(data)
    shutil.rmtree(args.site, ignore_errors=True)
    staging.rename(args.site)


if __name__ == "__main__":
    main()
