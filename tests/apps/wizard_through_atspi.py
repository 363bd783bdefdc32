#!/usr/bin/python3
"""The agent's wizard worked by a client the project did not write:
pyatspi, through the accessibility bus, with real mouse clicks and keys.

    wizard_through_atspi.py CORVIMO_HOST

Run inside scripts/headless-session.sh (a display, a session bus that starts
the agent program, the accessibility bus). Starts corvimo-host --agent bus
for a person, finds the agent program's wizard by its title, reads the
instruction on page 0, chooses automatic mode, goes on to the bolt circle's
parameters, types a count of points into the box named by its label, presses
Next and checks the page that follows; then cancels the job. Exit code 0
when all of it holds; otherwise 1 and what did not.
"""

import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

WAIT_S = 60


class Failed(Exception):
    pass


def wait_for(what, probe, seconds=WAIT_S):
    """probe() until it answers something true; bounded, with a clear
    message naming what never came."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        # What the bus tells (a program that comes, a window that opens)
        # reaches pyatspi's picture of the desktop through the main loop.
        while context.pending():
            context.iteration(False)
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failed("waited %d s in vain for %s" % (seconds, what))
        time.sleep(0.05)


def showing(obj):
    return obj is not None and obj.getState().contains(pyatspi.STATE_SHOWING)


def descendants(obj):
    """The showing objects below obj, depth first."""
    for child in obj:
        if showing(child):
            yield child
            yield from descendants(child)


def find(root, role, name):
    for obj in descendants(root):
        if obj.getRole() == role and obj.name == name:
            return obj
    return None


def agent_program():
    desktop = pyatspi.Registry.getDesktop(0)
    # The desktop's list of programs is kept from the first look; one that
    # registered meanwhile may be missing from it on a busy machine.
    desktop.clear_cache()
    for app in desktop:
        if app is not None and app.name == "corvimo-measure":
            return app
    return None


def wizard():
    app = agent_program()
    if app is None:
        return None
    app.clear_cache()
    for window in app:
        if showing(window) and window.getRole() == pyatspi.ROLE_DIALOG and window.name == "Bolt Circle Wizard":
            return window
    return None


def page(window):
    """The page the wizard shows: its panel, named by its instruction."""
    for child in window:
        if showing(child) and child.getRole() == pyatspi.ROLE_PANEL:
            return child
    return None


def click(obj):
    """A left click in the middle of the object, through the X server."""
    box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


SHIFT_KEYCODE = 50  # the left Shift key on the X server's usual map
XK_HOME, XK_END, XK_TAB = 0xFF50, 0xFF57, 0xFF09


def text_of(obj):
    text = obj.queryText()
    return text.getText(0, text.characterCount)


def next_page(window, instruction):
    """Presses Next and waits for the page of that instruction."""
    click(find(window, pyatspi.ROLE_PUSH_BUTTON, "Next >"))
    return wait_for("the page \"%s\"" % instruction,
                    lambda: page(window) if page(window) is not None and page(window).name == instruction else None)


def run(host):
    def wizard_while_the_host_runs():
        if host.poll() is not None:
            raise Failed("corvimo-host ended with %s before the wizard showed:\n%s"
                         % (host.returncode, host.communicate()[0]))
        return wizard()

    window = wait_for("the wizard of corvimo-measure", wizard_while_the_host_runs)

    # Page 0: its instruction is the page's name and its first label.
    first = wait_for("the wizard's first page", lambda: page(window))
    instruction = "Select the program settings for measuring this feature."
    labels = [obj.name for obj in descendants(first) if obj.getRole() == pyatspi.ROLE_LABEL]
    if first.name != instruction or not labels or labels[0] != instruction:
        raise Failed("page 0 reads %r, its labels %r" % (first.name, labels))

    automatic = find(first, pyatspi.ROLE_RADIO_BUTTON, "Automatic Mode")
    if automatic is None:
        raise Failed("no option 'Automatic Mode' on page 0")
    click(automatic)
    wait_for("'Automatic Mode' to be chosen", lambda: automatic.getState().contains(pyatspi.STATE_CHECKED))

    next_page(window, "Select a working plane for this feature.")
    parameters = next_page(window, "Enter the parameters for measuring the bolt circle.")

    # The box named by its label: its whole text selected and a new count
    # typed over it, then Tab to leave it, as a person does.
    box = find(parameters, pyatspi.ROLE_TEXT, "Points per circle")
    if box is None:
        raise Failed("no box 'Points per circle' on the parameter page")
    click(box)
    wait_for("the box to take the focus", lambda: box.getState().contains(pyatspi.STATE_FOCUSED))
    key(XK_HOME)
    pyatspi.Registry.generateKeyboardEvent(SHIFT_KEYCODE, None, pyatspi.KEY_PRESS)
    key(XK_END)
    pyatspi.Registry.generateKeyboardEvent(SHIFT_KEYCODE, None, pyatspi.KEY_RELEASE)
    pyatspi.Registry.generateKeyboardEvent(0, "7", pyatspi.KEY_STRING)
    key(XK_TAB)
    wait_for("the box to read 7", lambda: text_of(box) == "7" and not box.getState().contains(pyatspi.STATE_FOCUSED))

    # The page that follows: the pattern's nominal values, the diameter first.
    nominals = next_page(window, "Enter the nominal values of the whole bolt pattern.")
    diameter = find(nominals, pyatspi.ROLE_TEXT, "DI Nominal")
    if diameter is None:
        raise Failed("the nominal page has no box 'DI Nominal'")
    if find(nominals, pyatspi.ROLE_TEXT, "Points per circle") is not None:
        raise Failed("the parameter page still shows beside the nominal page")

    click(find(window, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = tempfile.mkdtemp(prefix="corvimo-pyatspi-")
    host = subprocess.Popen([sys.argv[1], "--agent", "bus", "--operator", "person", "--out", out + "/job"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        run(host)
        output, _ = host.communicate(timeout=WAIT_S)
        if host.returncode != 1 or "AgentComplete(True)" not in output:
            raise Failed("the cancelled job ended with %s:\n%s" % (host.returncode, output))
        print("the wizard was worked through the accessibility bus")
        return 0
    except Failed as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if host.poll() is None:
            host.kill()
            print(host.communicate()[0], file=sys.stderr)
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
