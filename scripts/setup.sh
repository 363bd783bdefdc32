#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds.
# Quiet and quick when everything is already there.
#
#   scripts/setup.sh            build into ./build
#   scripts/setup.sh corvimo-host corvimo-measure   only these targets (and what they need)
#   BUILD_DIR=out scripts/setup.sh
#   CORVIMO_SANITIZE=1 scripts/setup.sh   AddressSanitizer + UBSan build (./build-asan)
#   CI=true scripts/setup.sh    warnings are errors (or CORVIMO_WERROR=ON/OFF)
#
# An existing build folder keeps its configuration unless one of these asks
# for another.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth fonts-dejavu-core
  ccache
  dbus libdbus-1-dev python3-dbus python3-gi gir1.2-glib-2.0
  at-spi2-core python3-pyatspi libatspi2.0-dev
  debhelper
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

default_dir="$root/build"
[[ "${CORVIMO_SANITIZE:-0}" == 1 ]] && default_dir="$root/build-asan"
build_dir="${BUILD_DIR:-$default_dir}"

# A build folder keeps what it was configured with: the build type, the
# sanitizers and warnings as errors change only when the caller asks (CI=true,
# CORVIMO_WERROR, CORVIMO_SANITIZE, CMAKE_BUILD_TYPE), since any change of
# them recompiles everything. A fresh folder gets the defaults: RelWithDebInfo,
# warnings as errors under CI only.
settings=()
fresh=true
[[ -f "$build_dir/CMakeCache.txt" ]] && fresh=false
if [[ -n "${CMAKE_BUILD_TYPE:-}" ]]; then
  settings+=(-DCMAKE_BUILD_TYPE="$CMAKE_BUILD_TYPE")
elif $fresh; then
  settings+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
if [[ -n "${CORVIMO_SANITIZE:-}" ]]; then
  if [[ "$CORVIMO_SANITIZE" == 1 ]]; then settings+=(-DCORVIMO_SANITIZE=ON); else settings+=(-DCORVIMO_SANITIZE=OFF); fi
elif $fresh; then
  settings+=(-DCORVIMO_SANITIZE=OFF)
fi
if [[ -n "${CORVIMO_WERROR:-}" ]]; then
  settings+=(-DCORVIMO_WERROR="$CORVIMO_WERROR")
elif [[ "${CI:-}" == true ]]; then
  settings+=(-DCORVIMO_WERROR=ON)
elif $fresh; then
  settings+=(-DCORVIMO_WERROR=OFF)
fi

# Compiles go through ccache when it is there, so a fresh clone, another
# worktree or a build after switching branches compiles only what is new to
# this machine. CMAKE_CXX_COMPILER_LAUNCHER set by the caller wins.
# Paths inside the checkout are hashed relative to it, so a clone in another
# folder (CI's clean clone) reuses what this machine has compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
launcher=()
if [[ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build_dir" -G Ninja -Wno-dev "${settings[@]}" "${launcher[@]}" >/dev/null
targets=()
(($#)) && targets=(--target "$@")
# A build with nothing to do stays quiet: ninja's "no work to do", and the
# re-check of the source globs before it, are not news for whoever runs a
# job or the tests after this. Everything else goes through as it comes.
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}" |
  sed -u -e '/^\[0\/[0-9]*\] Re-checking globbed directories\.\.\.$/d' -e '/^ninja: no work to do\.$/d'
