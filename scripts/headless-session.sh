#!/usr/bin/env bash
# Runs a command in a desktop session of its own, for a machine without one:
# a virtual X display (Xvfb, on a free display number it picks itself, open
# only to holders of a fresh cookie), a private D-Bus session bus that can
# start the agent program from the build's activation file, and the
# accessibility bus (AT-SPI) started on it and marked enabled, as a desktop
# with a screen reader has it. Everything it started ends with the command,
# however the command ends; the command's exit code is the script's.
#
#   scripts/headless-session.sh COMMAND [ARGS...]
#
# BUILD_DIR names the build whose activation file the bus reads (default
# ./build). What the session's own services print (the bus daemons, the
# accessibility registry, the agent program's launcher) goes into the file
# CORVIMO_SESSION_LOG names, and with the session when it names none, so the
# command's output is its own. The command runs with DISPLAY, XAUTHORITY,
# DBUS_SESSION_BUS_ADDRESS and QT_QPA_PLATFORM=xcb set. Sessions run side by
# side (tests in parallel), each on its own display and buses.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

if [[ -z "${CORVIMO_HEADLESS_SESSION:-}" ]]; then
  for tool in Xvfb dbus-run-session dbus-send od; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
  done
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/corvimo-session.XXXXXX")"
  xvfb=""
  session=""
  cleanup() {
    # The session's processes are a process group of their own: the bus,
    # the command and what they started end together.
    if [[ -n "$session" ]]; then
      kill -TERM -- "-$session" 2>/dev/null || true
      wait "$session" 2>/dev/null || true
    fi
    if [[ -n "$xvfb" ]]; then
      kill "$xvfb" 2>/dev/null || true
      wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$scratch"
  }
  trap cleanup EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM

  # A cookie for any display number (the wildcard family, no number): the
  # server takes it from the file it starts with, the clients find it there.
  cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  {
    printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x10'
    printf "$(printf '%s' "$cookie" | sed 's/../\\x&/g')"
  } >"$scratch/Xauthority"
  export XAUTHORITY="$scratch/Xauthority"
  # A machine without a login session has no runtime folder; Qt on a display
  # wants one and warns on every start without it. The session's own scratch
  # folder is private to this user and ends with the session.
  if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    mkdir -m 0700 "$scratch/runtime"
    export XDG_RUNTIME_DIR="$scratch/runtime"
  fi

  # Xvfb writes its display number once it takes connections. Without
  # -noreset it starts over whenever its last client leaves (the
  # accessibility bus's launcher leaves at once), and a program that connects
  # while it does is turned away.
  mkfifo "$scratch/display"
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1280x1024x24 \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb=$!
  number=""
  if ! read -r -t 30 number <"$scratch/display" || [[ -z "$number" ]]; then
    echo "$0: the virtual display did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 2
  fi
  export DISPLAY=":$number"

  # The build's activation file before the system's folders.
  build_dir="${BUILD_DIR:-$root/build}"
  export XDG_DATA_DIRS="$build_dir/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  # The session bus daemon, and so every service it starts, writes into the
  # log; the address goes to dbus-run-session through a descriptor of its own.
  log="${CORVIMO_SESSION_LOG:-$scratch/services.log}"
  printf '#!/bin/bash\nexec dbus-daemon "$@" >>%q 2>&1\n' "$log" >"$scratch/dbus-daemon"
  chmod +x "$scratch/dbus-daemon"
  # In the background, so a signal to this script ends the session at once
  # instead of waiting for the command.
  CORVIMO_HEADLESS_SESSION=1 setsid dbus-run-session --dbus-daemon="$scratch/dbus-daemon" -- "$0" "$@" &
  session=$!
  code=0
  wait "$session" || code=$?
  session=""
  exit "$code"
fi

# Inside the session bus. Asking it for the accessibility bus starts that
# (at-spi-bus-launcher, by D-Bus activation), with its registry daemon; the
# launcher ends when the session bus does.
if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null; then
  echo "$0: the accessibility bus did not start (is at-spi2-core installed?)" >&2
  exit 2
fi
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
  >/dev/null 2>&1 || true
export QT_QPA_PLATFORM=xcb
exec "$@"
