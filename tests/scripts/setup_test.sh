#!/usr/bin/env bash
# scripts/setup.sh configures a build folder once and then leaves its
# configuration alone: a plain call after a CI one (or the other way round)
# must not flip the build type or warnings as errors, since that recompiles
# everything. Run with stand-ins for dpkg-query and cmake that record what
# setup.sh asks of them.
set -euo pipefail
setup="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
cat > "$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo 'install ok installed'
STUB
cat > "$scratch/bin/cmake" <<'STUB'
#!/bin/sh
# Records the configure call; a configure leaves a cache behind as cmake does.
if [ "$1" = "-S" ] && [ "$3" = "-B" ]; then
  echo "$*" >> "$CMAKE_LOG"
  mkdir -p "$4" && touch "$4/CMakeCache.txt"
fi
exit 0
STUB
chmod +x "$scratch/bin/dpkg-query" "$scratch/bin/cmake"
export PATH="$scratch/bin:$PATH"
export CMAKE_LOG="$scratch/cmake.log"
unset CI CORVIMO_WERROR CORVIMO_SANITIZE CMAKE_BUILD_TYPE

failures=0
# check <what> <the settings setup.sh should pass, sorted> <its environment>
check() {
  local name="$1" expected="$2"
  shift 2
  : > "$CMAKE_LOG"
  env "$@" "$setup" >/dev/null
  local seen
  seen="$( (grep -o -- '-D\(CMAKE_BUILD_TYPE\|CORVIMO_WERROR\|CORVIMO_SANITIZE\)=[^ ]*' "$CMAKE_LOG" || true) | sort | tr '\n' ' ' | sed 's/ $//')"
  if [[ "$seen" != "$expected" ]]; then
    echo "FAIL $name: expected [$expected], got [$seen]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

build="$scratch/build"
check "a fresh folder gets the defaults" \
  "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVIMO_SANITIZE=OFF -DCORVIMO_WERROR=OFF" BUILD_DIR="$build"
rm -rf "$build"
check "a fresh folder under CI gets warnings as errors" \
  "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVIMO_SANITIZE=OFF -DCORVIMO_WERROR=ON" BUILD_DIR="$build" CI=true
check "a plain call keeps what CI configured" "" BUILD_DIR="$build"
check "CI asks for warnings as errors again" "-DCORVIMO_WERROR=ON" BUILD_DIR="$build" CI=true
check "the caller may turn them off" "-DCORVIMO_WERROR=OFF" BUILD_DIR="$build" CORVIMO_WERROR=OFF
check "or choose another build type" "-DCMAKE_BUILD_TYPE=Debug" BUILD_DIR="$build" CMAKE_BUILD_TYPE=Debug
exit $((failures > 0))
