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
# A job with the agent as its own program (corvimo-host --agent bus) needs
# the session bus to find the agent's service file; its windows are then
# those of the program corvimo-measure on the accessibility bus:
#
#   XDG_DATA_DIRS=$PWD/build/share:/usr/local/share:/usr/share \
#     scripts/a11y-session.sh bash -c '
#       build/bin/corvimo-host --agent bus --out /tmp/job & host=$!
#       scripts/a11y-tree.py --app corvimo-measure --wait 60 --showing
#       kill $host'
#
# The command runs with DISPLAY, DBUS_SESSION_BUS_ADDRESS and
# QT_QPA_PLATFORM=xcb set. Qt programs of the project switch their bridge to
# the accessibility bus on by themselves (forms::PrepareAccessibilityBridge);
# other Qt programs need QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. The display, the
# buses and the accessibility services end with the command; its exit code is
# the script's.
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

if [[ -z "${CORVIMO_A11Y_SESSION:-}" ]]; then
  for tool in xvfb-run dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
  done
  # The display first, then a session bus on it; this script again inside.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- env CORVIMO_A11Y_SESSION=1 "$0" "$@"
fi

# Inside the session. Asking the session bus for the accessibility bus starts
# it (at-spi-bus-launcher, by D-Bus activation): it runs a bus of its own,
# starts the registry daemon there and publishes the bus's address on the
# session bus and on the display.
if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress >/dev/null; then
  echo "$0: the accessibility bus did not start (is at-spi2-core installed?)" >&2
  exit 2
fi
# What a desktop says when assistive technology is wanted: toolkits that
# wait for it (GTK, Qt without the project's setting) connect then too.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
  >/dev/null 2>&1 || true

export QT_QPA_PLATFORM=xcb
exec "$@"
