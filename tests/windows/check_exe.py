#!/usr/bin/env python3
# Checks that wendrel09.exe travels alone and hardened: system DLLs only, ASLR, DEP and the stack
# protector, its icon and manifest built in.
"""usage: check_exe.py [EXE]  (default the windows preset's wendrel09.exe)

Reads the executable's import and resource tables with i686-w64-mingw32-objdump and fails
when it needs a DLL that Windows does not ship (a runtime linked dynamically by mistake), when
it lacks ASLR (DYNAMIC_BASE), DEP (NX_COMPAT) or the stack protector's runtime, which checks
the canaries and the _FORTIFY_SOURCE calls, when icon group 1 or manifest 1 is missing, when its version information (read back with windres)
lacks a name, description or copyright or names another version than its build's (the
release.env beside it, which CMake writes from the project's one version), or when it
outgrows 500 KB."""

import re
import subprocess
import sys
from pathlib import Path

# advapi32 gives the stack protector's runtime the random numbers for its canary.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll"}
# What libssp prints when a canary or a checked call finds memory overwritten: only a program
# built with the stack protector links it in.
SSP_MESSAGES = (b"*** stack smashing detected ***", b"*** buffer overflow detected ***")
RT_VERSION, RT_GROUP_ICON, RT_MANIFEST = 16, 14, 24
ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
from build_paths import WINDOWS_GAME, version_beside  # noqa: E402

SIZE_LIMIT = 500 * 1024


def resources(dump):
    """The (type, id) pairs of the resource directory, from objdump's indented listing."""
    pairs, kind = set(), None
    for line in dump.splitlines():
        m = re.match(r"^[0-9a-f]{3}( +)Entry: ID: 0x([0-9a-f]+)", line)
        if not m:
            continue
        depth, value = len(m.group(1)), int(m.group(2), 16)
        if depth == 3:
            kind = value
        elif depth == 5:
            pairs.add((kind, value))
    return pairs


def version_problems(exe):
    """What is wrong with the version strings Explorer shows under Properties."""
    rc = subprocess.run(["i686-w64-mingw32-windres", "-i", str(exe), "-O", "rc"], capture_output=True,
                        text=True, check=True).stdout
    values = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', rc))
    version = version_beside(exe)
    expected = {"ProductName": "Wendrel.09", "FileVersion": version, "ProductVersion": version}
    problems = [f"version resource: {key} is {values.get(key)!r}, expected {want!r}"
                for key, want in expected.items() if values.get(key) != want]
    for key in ("FileDescription", "LegalCopyright"):
        if not values.get(key):
            problems.append(f"version resource: no {key}")
    fixed = ", ".join(version.split(".") + ["0"])
    if f"FILEVERSION {fixed}" not in rc or f"PRODUCTVERSION {fixed}" not in rc:
        problems.append(f"version resource: the numeric versions are not {fixed}")
    return problems


def main():
    exe = Path(sys.argv[1]) if len(sys.argv) > 1 else WINDOWS_GAME
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True,
                          check=True).stdout
    problems = []
    dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
    if dlls - SYSTEM_DLLS:
        problems.append(f"needs DLLs that do not come with Windows: {sorted(dlls - SYSTEM_DLLS)}")
    for flag in ("DYNAMIC_BASE", "NX_COMPAT"):
        if not re.search(rf"^\s+{flag}$", dump, re.MULTILINE):
            problems.append(f"no {flag} among the DllCharacteristics")
    contents = exe.read_bytes()
    problems += [f"no stack protector: {message.decode()!r} is not in it" for message in SSP_MESSAGES
                 if message not in contents]
    found = resources(dump)
    for kind, name in ((RT_GROUP_ICON, "icon group 1"), (RT_MANIFEST, "manifest 1"),
                       (RT_VERSION, "version information 1")):
        if (kind, 1) not in found:
            problems.append(f"no {name} among the resources {sorted(found)}")
    if (RT_VERSION, 1) in found:
        problems += version_problems(exe)
    size = exe.stat().st_size
    if size > SIZE_LIMIT:
        problems.append(f"{size} bytes, more than {SIZE_LIMIT}")
    for problem in problems:
        print(f"check-exe: {exe}: {problem}", file=sys.stderr)
    if not problems:
        print(f"check-exe: {exe}: {size} bytes; imports {', '.join(sorted(dlls))}; ASLR, DEP, stack protector; icon, manifest and version {version_beside(exe)} built in")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
