#!/usr/bin/env bash
# Runs a command where assistive technology reaches the agent's windows, on a
# machine without a desktop: a virtual X display (Xvfb), a private D-Bus
# session bus, and the accessibility bus (AT-SPI) started on it and marked
# enabled, as a desktop session with a screen reader has them.
#
#   scripts/a11y-session.sh COMMAND [ARGS...]
#
# For example, the wizard of a job worked by hand, and its tree as AT-SPI
# shows it, from another process:
#
#   scripts/a11y-session.sh bash -c '
#     build/bin/corvimo-host --operator person --out /tmp/job & host=$!
#     scripts/a11y-tree.py --app corvimo-host --wait 30 --showing
#     kill $host'
#
# A job with the agent as its own program (corvimo-host --agent bus) finds
# the build's service file there; its windows are then those of the program
# corvimo-measure on the accessibility bus:
#
#   scripts/a11y-session.sh bash -c '
#     build/bin/corvimo-host --agent bus --out /tmp/job & host=$!
#     scripts/a11y-tree.py --app corvimo-measure --wait 60 --showing
#     kill $host'
#
# The session is the one headless bus jobs run in (headless-session.sh): the
# command runs with DISPLAY, DBUS_SESSION_BUS_ADDRESS and QT_QPA_PLATFORM=xcb
# set. Qt programs of the project switch their bridge to the accessibility
# bus on by themselves (forms::PrepareAccessibilityBridge); other Qt programs
# need QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. The display, the buses and the
# accessibility services end with the command; its exit code is the
# script's.
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/headless-session.sh" "$@"
