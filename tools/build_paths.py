# Where the build puts the programs the tests, benchmarks and scripts drive, and its version.
"""The one place Python names the build's files (tools/build-paths says the same for the shell,
tools/web/build-paths.mjs for JavaScript). Every program lands at the top of its build folder,
beside the release.env that CMake writes from the one project() line."""

from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
RELEASE = ROOT / "build" / "release"
GAME = RELEASE / "wendrel09"
RENDER_BOARD = RELEASE / "render-board"
WINDOWS_GAME = ROOT / "build" / "windows" / "wendrel09.exe"


def version_beside(program):
    """The version of the build that program was built in, from the release.env beside it."""
    path = Path(program).parent / "release.env"
    for line in path.read_text().splitlines():
        key, _, value = line.partition("=")
        if key == "version":
            return value
    raise ValueError(f"{path} names no version")
