#!/usr/bin/env python3
"""Writes the seed inputs of measure_calls_fuzz into fuzz/corpus/measure_calls/.

Each seed is a sequence of actions in the target's input language (see the
head of measure_calls_fuzz.cpp): whole jobs worked through the real windows,
jobs cut short, calls with values at their limits. Run it again after a
change of that language; the seeds are written from scratch.
"""
import os
import struct
import sys

CALL, WINDOW, EVENTS, TOUCH_OBJECT, LAYOUT = 0, 3, 5, 6, 7
METHOD, GET, LET = 0, 1, 2
CLICK, ENTER, TYPE, KEY, CLOSE = 0, 2, 3, 4, 5

# Options of the session (first byte).
TOUCH, LARGE, INSIDE_POST, GERMAN, GRID, AUTOMATIC, HELP_FILES = 1, 2, 4, 8, 16, 32, 64


def text(value):
    raw = value.encode("utf-8")
    assert len(raw) < 40
    return bytes([138, len(raw)]) + raw  # a word spelled out


# Arguments
def empty():
    return bytes([0])


def null():
    return bytes([1])


def missing():
    return bytes([2])


def boolean(value):
    return bytes([3, 1 if value else 0])


def integer(value):
    return bytes([4, 255]) + struct.pack("<h", value)


def long(value):
    return bytes([5, 255]) + struct.pack("<i", value)


def double_limit(index):
    return bytes([7, index])  # an entry of the target's table of limits


def string(value):
    return bytes([8]) + text(value)


def huge_string():
    return bytes([8, 136, 7, 1])


def context():
    return bytes([11, 0])


def agent():
    return bytes([11, 1])


def nothing():
    return bytes([11, 2])


def array(*elements):
    return bytes([10, 0, len(elements)]) + b"".join(elements)


# Actions
def call(member, kind=METHOD, *args, on_agent=True, handed_out=0):
    raw = member.encode("latin-1")
    target = 0 if on_agent else 160 + handed_out
    return bytes([CALL, target, 255, len(raw)]) + raw + bytes([kind, len(args)]) + b"".join(args)


def let(member, value):
    return call(member, LET, value)


def window(action, control, index=None, word=None, key=None):
    raw = control.encode("latin-1")
    out = bytes([WINDOW, action, 255, len(raw)]) + raw + bytes([255 if index is None else index])
    if word is not None:
        out += text(word)
    if key is not None:
        out += bytes([key])
    return out


RETURN, ESCAPE = 0, 1  # entries of the target's table of keys


def click(control, index=None):
    return window(CLICK, control, index)


def enter(control, index, value):
    return window(ENTER, control, index, value)


def events(turns=8):
    out = b""
    while turns > 0:
        out += bytes([EVENTS, min(turns, 8) - 1])
        turns -= 8
    return out


def until_modal(turns=2048):
    return bytes([EVENTS, 0x80 | (turns // 256 - 1)])


def initialize(command):
    return call("Initialize", METHOD, context(), string(command)) + events(24)


def circle_pages():
    return (click("optMode", 0) + click("cmdNext") + events(16) + click("cmdNext") + events(16) +
            enter("txtParam", 0, "4") + enter("txtParam", 1, "6") + enter("txtParam", 2, "0") +
            enter("txtParam", 3, "0") + click("cmdNext") + events(16) +
            enter("txtData", 0, "100") + enter("txtData", 1, "0") + enter("txtData", 2, "0") +
            click("cmdNext") + events(16) +
            enter("txtData", 4, "10") + enter("txtData", 5, "0.05") + click("cmdNext") + until_modal())


def grid_pages():
    return (click("optMode", 0) + click("cmdNext") + events(16) + click("cmdNext") + events(16) +
            enter("txtParam", 4, "4") + enter("txtParam", 5, "3") + enter("txtParam", 6, "2") +
            enter("txtParam", 7, "40") + enter("txtParam", 8, "30") + click("cmdNext") + events(16) +
            click("cmdNext") + events(16) +
            enter("txtData", 17, "8") + enter("txtData", 20, "20") + enter("txtData", 23, "20") +
            enter("txtData", 26, "-10") + click("cmdNext") + events(64))


SEEDS = {
    # A whole bolt circle through the wizard's windows, reported with OK.
    "circle_job": bytes([0]) + initialize("CIRCLE") + circle_pages() + click("cmdOK") + events(32),
    # The 3 x 2 grid on its part.
    "grid_job": bytes([GRID]) + initialize("RECTANGLE") + grid_pages() + events(32),
    # The host terminates while a page waits, then goes on calling.
    "terminate_mid_wizard": bytes([0]) + initialize("CIRCLE") + click("cmdNext") + events(8) +
    call("Terminate") + let("Advance", boolean(True)) + call("MainThread") + call("Kestor", GET) +
    call("Dravel", GET) + call("Altitude", GET) + call("Initialize", METHOD, context(), string("CIRCLE")),
    # Terminate while the report window is open, Cancel from the host while a
    # command waits.
    "terminate_in_report": bytes([INSIDE_POST]) + initialize("CIRCLE") + circle_pages() + call("Terminate") +
    events(16),
    "cancel_during_run": bytes([AUTOMATIC]) + initialize("CIRCLE") + circle_pages()[:-10] +
    let("Cancel", boolean(True)) + events(32),
    # The wizard's pages driven by the navigation flags and the values the
    # pages store, as the windows set them through the agent.
    "flags_and_values": bytes([0]) + initialize("CIRCLE") + let("Advance", boolean(True)) + events(8) +
    let("Advance", boolean(True)) + events(8) + call("SetActivePlane", METHOD, integer(0)) +
    call("SetProbeCompType", METHOD, integer(0)) + let("PointsNeeded", integer(4)) + let("Circles", integer(6)) +
    let("Diameter2", double_limit(5)) + let("Diameter", double_limit(2)) +
    call("SetTolerance", METHOD, string("x+tol"), double_limit(4)) + let("Advance", boolean(True)) + events(8) +
    call("Back", GET) + let("Back", boolean(True)) + events(8) + call("AddHistory", METHOD, integer(3)) +
    let("Advance", boolean(True)) + events(32) + let("Cancel", boolean(True)) + events(16),
    # Values at their limits before and after Initialize.
    "limits": bytes([LARGE]) + let("X", double_limit(18)) + let("Mode", integer(-32768)) +
    call("SetProbeCompType", METHOD, integer(2)) + call("CommandComplete", METHOD, null()) +
    call("InternalSendCommand", METHOD, huge_string(), missing()) + initialize("/A RECTANGLE =") +
    let("Altitude", double_limit(12)) + call("Altitude", GET) + let("ClearDirection", huge_string()) +
    call("AxisCount", METHOD, integer(1), long(2147483647)) + call("SetOrder", METHOD, double_limit(16)) +
    call("TouchKeyPad", METHOD, string("prompt"), nothing()) + call("SetTolerance", METHOD, null(), empty()) +
    call("Initialize", METHOD, array(agent(), null()), array()) + call("Terminate") + call("Terminate"),
    # A touch-screen host: the keypad from the wizard's boxes.
    "touch_keypad": bytes([TOUCH]) + initialize("CIRCLE") + click("optMode", 0) + click("cmdNext") + events(16) +
    click("cmdNext") + events(16) + click("txtParam", 0) + events(4) + window(TYPE, "txtValue", None, "12") +
    click("cmdKey", 1) + click("cmdKey", 11) + window(KEY, "", None, key=RETURN) + events(8) + call("ShowSelf") + events(8) +
    let("Cancel", boolean(True)) + events(16),
    # The keypad and keyboard as objects of their own, asked by the host.
    "keypad_object": bytes([0]) + bytes([TOUCH_OBJECT, 1]) +
    call("GetDouble", METHOD, string("Size?"), string("2.5"), on_agent=False) + window(TYPE, "x", None, "7") +
    window(KEY, "", None, key=RETURN) + bytes([TOUCH_OBJECT, 0]) +
    call("InputString", METHOD, string("Name?"), string("BC1"), on_agent=False, handed_out=1) +
    window(CLOSE, "x") + events(8),
    # The report layout model: orders moved at and beyond its ends.
    "report_layout": bytes([0]) + bytes([LAYOUT, 7, 0, 19, LAYOUT, 7, 19, 0, LAYOUT, 7, 20, 3, LAYOUT, 1, 0xff, 0,
                                         LAYOUT, 6, 6, 1, LAYOUT, 0, 1, 0, LAYOUT, 10, 0, 0]) + text("Max") +
    bytes([LAYOUT, 13, 0, 0]),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "measure_calls")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    print(f"{len(SEEDS)} seeds in {folder}", file=sys.stderr)


if __name__ == "__main__":
    main()
