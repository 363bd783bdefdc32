#!/usr/bin/env bash
# Builds the Debian packages of the agent, checks them with lintian and tests
# them installed:
#
#   scripts/package.sh
#
# build/packages/ then holds corvimo_<version>_<arch>.deb (the programs,
# stripped), corvimo-dbgsym_<version>_<arch>.deb (their debug symbols) and the
# .changes and .buildinfo files. Install with
#   sudo apt install ./build/packages/corvimo_<version>_<arch>.deb
#
# It builds the plain tree first (scripts/setup.sh; CI=true makes warnings
# errors there as everywhere). lintian must find no error and no warning,
# and no program without the distribution's hardening.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
start=$SECONDS

# lintian is for this script alone; what making the packages needs
# (debhelper, dpkg-dev, binutils) is in setup.sh's list, since the test suite
# makes them too.
if ! dpkg-query -W -f='${Status}' lintian 2>/dev/null | grep -q 'install ok installed'; then
  echo "package: installing lintian"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends lintian >/dev/null
fi

CORVIMO_SANITIZE=0 BUILD_DIR="$root/build" scripts/setup.sh
build="$root/build"
packages="$build/packages"

packaging/make-packages.sh "$build" "$packages"
echo "package: packages made after $((SECONDS - start)) s"

# Errors and warnings fail the script, and so does a tag of the
# distribution's hardening (a program without bind-now or without checked
# functions), which lintian gives at the info level only.
status=0
report="$(lintian --display-info --fail-on error,warning "$packages"/corvimo_*.changes)" || status=$?
[[ -n "$report" ]] && echo "$report"
if ((status != 0)); then
  echo "package: lintian found errors or warnings" >&2
  exit 1
fi
if grep -q 'hardening-' <<<"$report"; then
  echo "package: lintian found programs built without the distribution's hardening" >&2
  exit 1
fi
echo "package: lintian found no error, no warning and nothing against the hardening"

QT_QPA_PLATFORM=offscreen "$build/bin/test_package"
echo "package: the installed packages passed their tests after $((SECONDS - start)) s"
