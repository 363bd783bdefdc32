#!/usr/bin/env bash
# Pictures of the message box, the numeric keypad, the touch keyboard, the
# wizard pages and the report window's two tabs (English, German and PIG;
# desktop, touch and large format), taken on a virtual X display (Xvfb), so
# they can be made on a machine without a screen.
#   scripts/screenshots.sh               pictures into build/screenshots
#   scripts/screenshots.sh <folder>      pictures into <folder>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
out="${1:-$build_dir/screenshots}"

if [[ ! -f "$build_dir/build.ninja" ]]; then
  "$root/scripts/setup.sh"
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target corvimo-screenshots corvimo_resources
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/bin/corvimo-screenshots" "$out"
echo "screenshots: $out"
