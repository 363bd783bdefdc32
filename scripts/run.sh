#!/usr/bin/env bash
# Installs what is missing, builds, and runs a bolt-circle measuring job on the
# simulated host. The installation and the inspection report (text, PNG, PDF)
# go to ./out/job unless --out names another folder; other options:
# --touches N, --machine-ms N, --part FILE (see corvimo-host --help).
#
# With --agent bus and no display, the job runs in a session of its own
# (scripts/headless-session.sh: a virtual display, a private session bus that
# starts the build's agent program, the accessibility bus), where the
# scripted operator works the agent program's windows from the host. On a
# display, nothing of that is started: the job uses the desktop's session.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# What a job needs, not the tests and benchmarks: the host program, the
# agent program (for --agent bus), the string tables, the help files and the
# host's libraries that an installation copies (class library, report
# graphics).
"$root/scripts/setup.sh" corvimo-host corvimo-measure corvimo_resources corvimo_help_files \
  corvimo_host_classes plenwick
build_dir="${BUILD_DIR:-$root/build}"
args=("$@")
[[ " $* " == *" --out "* ]] || args=(--out "$root/out/job" "${args[@]}")
on_bus=false
for ((i = 0; i < ${#args[@]}; ++i)); do
  if [[ "${args[i]}" == --agent=bus || ("${args[i]}" == --agent && "${args[i + 1]:-}" == bus) ]]; then
    on_bus=true
  fi
done
if $on_bus && [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # Nobody sits at the virtual display: the scripted operator works it.
  [[ " ${args[*]} " == *" --operator "* ]] || args+=(--operator scripted)
  BUILD_DIR="$build_dir" exec "$root/scripts/headless-session.sh" "$build_dir/bin/corvimo-host" "${args[@]}"
fi
exec "$build_dir/bin/corvimo-host" "${args[@]}"
