#!/usr/bin/env python3
# Makes the installable site of the browser game: the page, its manifest, icons and offline worker.
"""usage: site.py --page wendrel09.html --shell platform/web/ --icons assets/ --output site/

The site is the assembled page as index.html, a web app manifest, the home-screen icons that
tilegen draws and a service worker that keeps exactly these files for playing offline. The
page gains the manifest's link, the worker's registration and a Content-Security-Policy that
names each of its scripts by hash; the single page stays as it is and registers no worker.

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

NAME = "Wendrel.09"
ICONS = [("icon-192.png", 192, "any"), ("icon-512.png", 512, "any"), ("icon-maskable-512.png", 512, "maskable")]
MANIFEST = "manifest.webmanifest"
WORKER = "service-worker.js"

# Runs before the game's own scripts, and registers the worker once the page has loaded and
# the frame after that is done: registered at once, the worker's fetching and storing of the
# site's files held up the frame that first shows the board (docs/performance.md). A browser
# without service workers just plays online.
REGISTER_JS = """\
if ("serviceWorker" in navigator) {
  addEventListener("load", () => requestAnimationFrame(() => setTimeout(() => {
    navigator.serviceWorker.register("service-worker.js").catch(() => {});
  })));
}
"""

POLICY = re.compile(r'(<meta http-equiv="Content-Security-Policy"\s+content=")([^"]*)(")')
# Scripts the browser runs: those with no type; the .wasm block has its own type and is data.
SCRIPT = re.compile(r"<script(?![^>]*\btype=)[^>]*>(.*?)</script>", re.DOTALL)


def fail(message):
    sys.exit(f"site.py: {message}")


def manifest(background, theme):
    return {
        "name": NAME,
        "short_name": NAME,
        "description": "Turn the pipes until every piece is connected to the source.",
        "lang": "en",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": background,
        "theme_color": theme,
        "icons": [
            {"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": purpose}
            for name, size, purpose in ICONS
        ],
    }


def css_colour(css, pattern, what):
    found = re.search(pattern, css)
    if not found:
        fail(f"page.css has no {what}")
    return found.group(1)


def script_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def site_policy(policy, scripts):
    """The page's policy with its scripts named by hash and the worker and the manifest allowed
    from the site itself; everything else as strict as the single page's."""
    directives = {}
    for part in policy.split(";"):
        words = part.split()
        if words:
            directives[words[0]] = words[1:]
    if directives.get("default-src") != ["'none'"]:
        fail("the page's policy does not start from default-src 'none'")
    script_src = [w for w in directives.get("script-src", []) if w != "'unsafe-inline'" and not w.startswith("'sha")]
    directives["script-src"] = script_src + [script_hash(s) for s in scripts]
    directives["img-src"] = [w for w in directives.get("img-src", []) if w != "'self'"] + ["'self'"]
    directives["worker-src"] = ["'self'"]
    directives["manifest-src"] = ["'self'"]
    return "; ".join(" ".join([name, *words]) for name, words in directives.items())


PAGE_NOTE = """<!-- Everything is in this file: nothing may be loaded from anywhere, and only the page's own
     scripts run (assemble.py lists their hashes). -->"""
SITE_NOTE = """<!-- The site's page: only its manifest, icons and worker come from its own server, and only
     the page's own scripts run (site.py lists their hashes). -->"""


def site_page(page, head_extra):
    """index.html: the page with the registration script first and the policy that fits it."""
    if PAGE_NOTE not in page:
        fail("the page does not say what it may load")
    page = page.replace(PAGE_NOTE, SITE_NOTE)
    found = POLICY.search(page)
    if not found:
        fail("the page has no Content-Security-Policy")
    body = re.search(r"<body[^>]*>", page)
    if not body or page.find("</head>") < 0:
        fail("the page has no <head> and <body>")
    body_start = body.end()
    page = page[:body_start] + f"\n<script>\n{REGISTER_JS}</script>" + page[body_start:]
    scripts = SCRIPT.findall(page)
    if len(scripts) < 2:
        fail("the page holds none of the game's scripts")
    page = POLICY.sub(lambda m: m.group(1) + site_policy(m.group(2), scripts) + m.group(3), page, count=1)
    head_end = page.find("</head>")
    return page[:head_end] + head_extra + page[head_end:]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True, type=Path)
    parser.add_argument("--shell", required=True, type=Path)
    parser.add_argument("--icons", required=True, type=Path)
    parser.add_argument("--output", required=True, type=Path)
    args = parser.parse_args()

    css = (args.shell / "page.css").read_text()
    background = css_colour(css, r"html, body \{[^}]*background: (#[0-9a-f]{6})", "page background")
    theme = css_colour(css, r"--caption: (#[0-9a-f]{6})", "caption colour")
    head_extra = (
        f'<meta name="theme-color" content="{theme}">\n'
        f'<link rel="manifest" href="{MANIFEST}">\n'
        f'<link rel="apple-touch-icon" href="{ICONS[0][0]}">\n'
    )
    files = {
        "index.html": site_page(args.page.read_text(), head_extra).encode(),
        MANIFEST: (json.dumps(manifest(background, theme), indent=2) + "\n").encode(),
    }
    for name, _, _ in ICONS:
        files[name] = (args.icons / name).read_bytes()

    digests = {name: hashlib.sha256(data).hexdigest() for name, data in files.items()}
    version = hashlib.sha256(json.dumps(digests, sort_keys=True).encode()).hexdigest()[:16]
    worker = (args.shell / WORKER).read_text()
    for key, value in {"@CACHE_VERSION@": json.dumps(version), "@SITE_FILES@": json.dumps(digests, indent=2)}.items():
        if key not in worker:
            fail(f"{WORKER} has no {key}")
        worker = worker.replace(key, value)
    files[WORKER] = worker.encode()

    # A fresh folder, so that it holds exactly the site's files.
    staging = args.output.with_name(args.output.name + ".new")
    shutil.rmtree(staging, ignore_errors=True)
    staging.mkdir(parents=True)
    for name, data in files.items():
        (staging / name).write_bytes(data)
    shutil.rmtree(args.output, ignore_errors=True)
    staging.rename(args.output)


if __name__ == "__main__":
    main()
