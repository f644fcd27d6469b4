#!/usr/bin/env python3
# Makes both sides of the program-to-page boundary from boundary.json: a C++ header and a script.
"""usage: boundary.py --declaration boundary.json --header page_boundary.h --script page_boundary.js

The event codes, the record an event travels in, the seed dialog's layout and the names of the
page procedures the program calls are declared once, in boundary.json. The header gives them to
toolkit_web.cpp, the script to page.js (the page puts it before both)."""
import argparse
import json
import re
from pathlib import Path

RECT = ("x", "y", "width", "height")  # a LayoutRect, in the order toolkit_look.h declares it


def constant(name):
    """openMainWindow -> OPEN_MAIN_WINDOW"""
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper()


def layout_slots(fields):
    """Each int of the layout record in order, as (field, member or None)."""
    for name, kind in fields:
        if kind == "rect":
            yield from ((name, member) for member in RECT)
        elif kind == "int":
            yield (name, None)
        else:
            raise SystemExit(f"boundary.py: the layout field {name} has the unknown kind {kind}")


def header(declaration):
    events = ",\n".join(f"    {name} = {code}" for name, code in declaration["events"].items())
    record = "\n".join(f"    int {name};" for name in declaration["eventRecord"])
    layout = "\n".join(
        f"    {'LayoutRect' if kind == 'rect' else 'int'} {name};" for name, kind in declaration["dialogLayout"])
    names = "\n".join(f"#define PAGE_{constant(name)} {name}" for name in declaration["pageProcedures"])
    return f"""// Made by boundary.py from boundary.json: what the program and the page (page.js) share.
#pragma once

#include "toolkit/toolkit_look.h"

// The kinds of event the page reports, as page.js's PAGE_BOUNDARY.events numbers them.
enum class PageEvent : int {{
{events}
}};

// The record the page writes an event into, one int each.
struct PageEventRecord {{
{record}
}};

// The seed dialog's layout as the page reads it, one int after another.
struct PageDialogLayout {{
{layout}
}};
static_assert(sizeof(PageDialogLayout) == {len(list(layout_slots(declaration["dialogLayout"])))} * sizeof(int));

// The page procedures the program calls, as Module.page.<name> inside the page-call macros.
{names}
"""


def script(declaration):
    slots = list(layout_slots(declaration["dialogLayout"]))
    reads = []
    for name, kind in declaration["dialogLayout"]:
        if kind == "rect":
            members = ", ".join(f"{member}: at({slots.index((name, member))})" for member in RECT)
            reads.append(f"{name}: {{ {members} }}")
        else:
            reads.append(f"{name}: at({slots.index((name, None))})")
    writes = "\n".join(
        f"    heap32[index + {i}] = event.{name};" for i, name in enumerate(declaration["eventRecord"]))
    events = json.dumps(declaration["events"])
    procedures = json.dumps(declaration["pageProcedures"])
    return f"""// Made by boundary.py from boundary.json: what the page and the program (toolkit_web.cpp) share.
"use strict";
const PAGE_BOUNDARY = Object.freeze({{
  // The kinds of event the page reports, as toolkit_web.cpp's PageEvent numbers them.
  events: Object.freeze({events}),
  // The procedures of Module.page that the program calls.
  pageProcedures: Object.freeze({procedures}),
  // Writes an event into the program's PageEventRecord at heap32[index].
  writeEventRecord(heap32, index, event) {{
{writes}
  }},
  // Reads the program's PageDialogLayout at heap32[index].
  readDialogLayout(heap32, index) {{
    const at = (i) => heap32[index + i];
    return {{ {", ".join(reads)} }};
  }},
}});
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--declaration", required=True, type=Path)
    parser.add_argument("--header", required=True, type=Path)
    parser.add_argument("--script", required=True, type=Path)
    args = parser.parse_args()
    declaration = json.loads(args.declaration.read_text())
    args.header.write_text(header(declaration))
    args.script.write_text(script(declaration))


if __name__ == "__main__":
    main()
