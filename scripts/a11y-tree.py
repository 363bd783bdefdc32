#!/usr/bin/python3
"""Prints the windows of a program as assistive technology sees them through
the accessibility bus (AT-SPI): one line per object, indented by depth, with
its role, name, states, actions and place on the screen.

    scripts/a11y-tree.py [--app NAME] [--wait SECONDS] [--showing] [--depth N]

--app      the program's name on the bus (its application name, for example
           corvimo-host or corvimo-measure); every program when left out
--wait     wait up to this long for the program to show a window
--showing  leave out what is not on the screen (hidden pages, closed lists)
--depth    go no deeper than this

Run it where the accessibility bus runs (scripts/a11y-session.sh). Needs
python3-pyatspi (the system Python, which has it). Exit code 1 when the program was not found.
"""

import argparse
import sys
import time

import pyatspi

# States worth reading in a line; the others (enabled, sensitive, ...) are
# what a control usually is.
STATES = {
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_EDITABLE: "editable",
    pyatspi.STATE_READ_ONLY: "read-only",
    pyatspi.STATE_IS_DEFAULT: "default",
    pyatspi.STATE_MODAL: "modal",
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_ACTIVE: "active",
}


def describe(obj):
    state = obj.getState()
    flags = [word for key, word in STATES.items() if state.contains(key)]
    if not state.contains(pyatspi.STATE_ENABLED):
        flags.append("disabled")
    line = "%s %r" % (obj.getRoleName(), obj.name)
    if obj.description:
        line += " description=%r" % obj.description
    try:
        text = obj.queryText()
        line += " text=%r" % text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        action = obj.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if names:
            line += " actions=" + ",".join(names)
    except NotImplementedError:
        pass
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        line += " at=%d,%d %dx%d" % (box.x, box.y, box.width, box.height)
    except NotImplementedError:
        pass
    return line + " [" + " ".join(flags) + "]"


def walk(obj, depth, limit, showing_only):
    if obj is None:
        return
    if showing_only and depth > 1 and not obj.getState().contains(pyatspi.STATE_SHOWING):
        return
    print("  " * depth + describe(obj))
    if limit is not None and depth >= limit:
        return
    for child in obj:
        walk(child, depth + 1, limit, showing_only)


def find_apps(name):
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None and (name is None or app.name == name)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app")
    parser.add_argument("--wait", type=float, default=0)
    parser.add_argument("--showing", action="store_true")
    parser.add_argument("--depth", type=int)
    args = parser.parse_args()

    deadline = time.monotonic() + args.wait
    while True:
        apps = [app for app in find_apps(args.app) if app.childCount > 0]
        if apps or time.monotonic() >= deadline:
            break
        time.sleep(0.5)
    if not apps:
        print("no program %s with a window on the accessibility bus" % (args.app or ""), file=sys.stderr)
        return 1
    for app in apps:
        walk(app, 0, args.depth, args.showing)
    return 0


if __name__ == "__main__":
    sys.exit(main())
