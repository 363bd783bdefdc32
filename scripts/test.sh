#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh                      normal build
#   CORVIMO_SANITIZE=1 scripts/test.sh   under AddressSanitizer + UBSan
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build_dir="${BUILD_DIR:-$root/build}"
[[ "${CORVIMO_SANITIZE:-0}" == 1 && -z "${BUILD_DIR:-}" ]] && build_dir="$root/build-asan"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 300
