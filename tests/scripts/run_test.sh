#!/usr/bin/env bash
# scripts/run.sh builds what a job needs and nothing else (no test or
# benchmark program), and says nothing of a build that had nothing to do:
# what it prints is the job's. Run with stand-ins for dpkg-query, cmake and
# the host program that record what they are asked.
set -euo pipefail
run="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/build/bin"
cat > "$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo 'install ok installed'
STUB
# A build is recorded and answers as ninja does.
cat > "$scratch/bin/cmake" <<'STUB'
#!/bin/sh
[ "$1" = "--build" ] || exit 0
echo "$*" >> "$BUILD_LOG"
echo "[0/2] Re-checking globbed directories..."
if [ -n "$UP_TO_DATE" ]; then
  echo "ninja: no work to do."
else
  echo "[1/2] Building CXX object"
  echo "[2/2] Linking CXX executable bin/corvimo-host"
fi
STUB
cat > "$scratch/build/bin/corvimo-host" <<'STUB'
#!/bin/sh
echo "the job"
STUB
chmod +x "$scratch/bin/dpkg-query" "$scratch/bin/cmake" "$scratch/build/bin/corvimo-host"
export PATH="$scratch/bin:$PATH"
export BUILD_LOG="$scratch/build.log"
export BUILD_DIR="$scratch/build"
unset CI CORVIMO_WERROR CORVIMO_SANITIZE CMAKE_BUILD_TYPE DISPLAY WAYLAND_DISPLAY

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

: > "$BUILD_LOG"
printed="$(UP_TO_DATE=1 "$run" --out "$scratch/out" 2>&1)"
if [[ "$printed" != "the job" ]]; then fail "an up-to-date build prints nothing: [$printed]"; else echo "ok   an up-to-date build prints nothing"; fi
printed="$(UP_TO_DATE= "$run" --out "$scratch/out" 2>&1)"
[[ "$printed" == *"[2/2] Linking"* ]] || fail "a build that has work shows it: [$printed]"

: > "$BUILD_LOG"
UP_TO_DATE= "$run" --out "$scratch/out" >/dev/null 2>&1
built="$(cat "$BUILD_LOG")"
for target in corvimo-host corvimo-measure corvimo_resources corvimo_host_classes plenwick; do
  [[ " $built " == *" $target "* ]] || fail "the job's $target is built: [$built]"
done
[[ " $built " == *" --target "* ]] || fail "only named targets are built: [$built]"
[[ "$built" == *test_* || "$built" == *_bench* ]] && fail "no test or benchmark is built: [$built]"
((failures == 0)) && echo "ok   a build for a job builds the job's programs only"
exit $((failures > 0))
