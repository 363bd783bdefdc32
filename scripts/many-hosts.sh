#!/usr/bin/env bash
# Several hosts at once on one session bus: starts N `corvimo-host --agent
# bus` jobs together (default 8) in one headless session
# (scripts/headless-session.sh), each with an installation of its own and a
# language of its own (English, German and the pseudo-language in turn), the
# scripted operator at each agent's windows. It checks that every job ends
# with exit code 0, that every host had an agent process of its own, and that
# every host wrote its own report into its own folder, in its own language;
# and it prints the time of the N jobs against one job alone, run first in
# the same session.
#
#   scripts/many-hosts.sh [N]
#
# BUILD_DIR names the build (default ./build); the jobs' folders go into a
# scratch folder that is removed at the end unless CORVIMO_KEEP names a
# folder to keep them in. Exit code 0 when every check holds, 1 otherwise,
# 2 for bad arguments.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
hosts="${1:-8}"
if ! [[ "$hosts" =~ ^[1-9][0-9]?$ ]]; then
  echo "usage: $0 [N]   (N hosts at once, 1 to 99)" >&2
  exit 2
fi
host_program="$build_dir/bin/corvimo-host"
[[ -x "$host_program" ]] || { echo "$0: $host_program is not built" >&2; exit 2; }

if [[ -z "${CORVIMO_HEADLESS_SESSION:-}" ]]; then
  BUILD_DIR="$build_dir" exec "$root/scripts/headless-session.sh" "$0" "$@"
fi

# Inside the session.
if [[ -n "${CORVIMO_KEEP:-}" ]]; then
  work="$CORVIMO_KEEP"
  mkdir -p "$work"
  chmod 0700 "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/corvimo-hosts.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
languages=(1033 1031 -1)

now_ms() { date +%s%3N; }

# Runs one job: its installation and reports in $work/$1, language $2; its
# view of the job in $work/$1.log, its exit code in $work/$1.code.
run_job() {
  local name="$1" language="$2" code=0
  "$host_program" --agent bus --operator scripted --out "$work/$name" --language "$language" \
    >"$work/$name.log" 2>&1 || code=$?
  echo "$code" >"$work/$name.code"
}

# The agent processes now running, one line each: "<pid> <host's bus name>".
agents_now() {
  ps -e -o pid=,args= | awk '$2 ~ /corvimo-measure$/ { for (i = 3; i < NF; ++i) if ($i == "--serve-for") print $1, $(i + 1) }'
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

start=$(now_ms)
run_job alone 1033
alone_ms=$(($(now_ms) - start))
[[ "$(cat "$work/alone.code")" == 0 ]] || fail "the job alone ended with $(cat "$work/alone.code") (log: $work/alone.log)"

# The agents seen while the jobs run: each line a process and the host it
# serves, gathered until every job has ended.
: >"$work/agents.seen"
start=$(now_ms)
pids=()
for ((i = 1; i <= hosts; ++i)); do
  run_job "host$i" "${languages[$(((i - 1) % ${#languages[@]}))]}" &
  pids+=($!)
done
while :; do
  agents_now >>"$work/agents.seen" || true
  running=0
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=$((running + 1)); done
  ((running == 0)) && break
  sleep 0.2
done
wait "${pids[@]}" || true
together_ms=$(($(now_ms) - start))

for ((i = 1; i <= hosts; ++i)); do
  name="host$i"
  language="${languages[$(((i - 1) % ${#languages[@]}))]}"
  code="$(cat "$work/$name.code")"
  [[ "$code" == 0 ]] || fail "$name (language $language) ended with $code; its last line: $(tail -n 1 "$work/$name.log")"
  grep -qxF "Host installation: $work/$name/installation" "$work/$name.log" ||
    fail "$name did not use its own installation"
  reports=("$work/$name/reports/"*.txt)
  if [[ "${reports[*]}" != "$work/$name/reports/BC1.txt" ]]; then
    fail "$name's report folder holds ${reports[*]##*/}, not BC1.txt alone"
  elif [[ "$language" == 1033 ]] && ! cmp -s "$work/$name/reports/BC1.txt" "$work/alone/reports/BC1.txt"; then
    # English, like the job alone, on the same part: the same report.
    fail "$name's report differs from the job alone's"
  fi
done
# Every report of one language is the same report; each language's differs.
for language in "${languages[@]}"; do
  first=""
  for ((i = 1; i <= hosts; ++i)); do
    [[ "${languages[$(((i - 1) % ${#languages[@]}))]}" == "$language" ]] || continue
    report="$work/host$i/reports/BC1.txt"
    [[ -f "$report" ]] || continue
    if [[ -z "$first" ]]; then
      first="$report"
    elif ! cmp -s "$first" "$report"; then
      fail "the reports in language $language differ: $first and $report"
    fi
  done
done
if ((hosts >= 2)) && [[ -f "$work/host1/reports/BC1.txt" && -f "$work/host2/reports/BC1.txt" ]] &&
  cmp -s "$work/host1/reports/BC1.txt" "$work/host2/reports/BC1.txt"; then
  fail "the English and the German report are the same: a host got another language"
fi

# One agent process per host: as many distinct processes as hosts, each
# serving a host of its own.
processes=$(awk '{print $1}' "$work/agents.seen" | sort -u | wc -l)
served=$(awk '{print $2}' "$work/agents.seen" | sort -u | wc -l)
pairs=$(sort -u "$work/agents.seen" | wc -l)
((processes == hosts && served == hosts && pairs == hosts)) ||
  fail "seen $processes agent processes serving $served hosts ($pairs pairs) for $hosts hosts"

echo "one job alone:      ${alone_ms} ms"
echo "$hosts jobs at once:   ${together_ms} ms ($(awk -v a="$alone_ms" -v t="$together_ms" 'BEGIN { printf "%.1f", t / a }') times the job alone)"
echo "agent processes:    $processes for $hosts hosts"
if ((failures == 0)); then
  echo "all $hosts jobs ended with exit code 0, each with its own agent process and its own report"
  exit 0
fi
exit 1
