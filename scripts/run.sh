#!/usr/bin/env bash
# Installs what is missing, builds, and runs a bolt-circle measuring job on the
# simulated host. The installation and the inspection report (text, PNG, PDF)
# go to ./out/job unless --out names another folder; other options:
# --touches N, --machine-ms N, --part FILE (see corvimo-host --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build_dir="${BUILD_DIR:-$root/build}"
args=("$@")
[[ " $* " == *" --out "* ]] || args=(--out "$root/out/job" "${args[@]}")
exec "$build_dir/bin/corvimo-host" "${args[@]}"
