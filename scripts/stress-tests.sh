#!/usr/bin/env bash
# Runs every test program of the sanitizer build many times at once on a crowded machine, to find
# the tests that pass alone but fail when the processors are busy (waits too short, a reply assumed
# to arrive in one read, a fixed sleep).
#
#   scripts/stress-tests.sh [N] [COPIES]
#
#   N        rounds: every test runs N times (default 5)
#   COPIES   copies of the program running at once (default three per processor, so the machine
#            is oversubscribed about three times, or as many as the available memory holds at
#            about 1.2 GiB a copy when that is fewer; then the copies run on a third as many
#            processors, so each processor still has three)
#
#   BUILD=dir     the build folder (default build-test beside the scripts folder)
#   ONLY=regex    only the programs whose name matches (e.g. ONLY='^test_panels_core$')
#   SPLIT=regex   programs whose copies share the tests out between them (default: the programs
#                 that took more than a minute in CTest's last run, or without such a record the
#                 ones CTest runs in several parts); each round every copy runs another share, so
#                 every test still runs N times among COPIES busy copies. The other programs run
#                 whole in every copy (COPIES x N runs of each test).
#   CPUS=list     the processors to run on (taskset list, e.g. 0-3); default as above
#   TIMEOUT=s     a run that takes longer is stopped and counted as failed (default 1800)
#
# Builds nothing: build first (bash scripts/test.sh, or cmake --build build-test). The programs take
# turns; each runs in COPIES copies with the environment its CTest entry gives it, in the folder
# CTest runs it in. The output of each failed run is kept in <build>/stress/<program>.<copy>.<round>.log.
# At the end it prints each failing test with the number of runs it failed in, and the runs that
# ended without a failed test (a crash, a sanitizer report, a time-out); the exit status is 1 when
# any run failed.
set -euo pipefail

rounds="${1:-5}"
# Three copies per processor, but no more than the memory holds: a copy of the largest program
# (the shell's, with the sanitizers) takes about 1 GiB, and a machine out of memory kills copies
# instead of testing them. Fewer copies run on fewer processors, three to each.
memory_copies=$(( $(awk '/^MemAvailable:/ {print $2}' /proc/meminfo) / (1200 * 1024) ))
default_copies=$((3 * $(nproc)))
if [ "$memory_copies" -ge 1 ] && [ "$memory_copies" -lt "$default_copies" ]; then
  default_copies=$memory_copies
fi
copies="${2:-$default_copies}"
cpus="${CPUS:-}"
if [ -z "$cpus" ] && [ $((copies + 2)) -lt $((3 * $(nproc))) ]; then
  cpus="0-$(( (copies + 2) / 3 - 1 ))"
fi
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$here/build-test}"
only="${ONLY:-.}"
limit="${TIMEOUT:-1800}"
testfile="$build/tests/CTestTestfile.cmake"
if [ ! -f "$testfile" ]; then
  echo "no tests in $build: build them first (bash scripts/test.sh)" >&2
  exit 2
fi

# Each test program once, with the environment of its first CTest entry ("path<TAB>long<TAB>env").
# The third field says whether the program is long: over a minute in CTest's last recorded run, or
# without a record, run by CTest in several parts.
mapfile -t programs < <(awk -v costs="$build/Testing/Temporary/CTestCostData.txt" '
  BEGIN {
    while ((getline line < costs) > 0) {
      if (line == "---") break
      split(line, f, " "); cost[f[1]] = f[3]; recorded = 1
    }
  }
  /^add_test\(/ {
    match($0, /\[=\[[^]]*\]=\]/); name = substr($0, RSTART + 3, RLENGTH - 6)
    rest = substr($0, RSTART + RLENGTH); match(rest, /"[^"]*"/); path[name] = substr(rest, RSTART + 1, RLENGTH - 2)
    order[++n] = name
  }
  /^set_tests_properties\(/ {
    match($0, /\[=\[[^]]*\]=\]/); name = substr($0, RSTART + 3, RLENGTH - 6)
    if (match($0, /ENVIRONMENT "[^"]*"/)) env[name] = substr($0, RSTART + 13, RLENGTH - 14)
  }
  END {
    for (i = 1; i <= n; i++) { parts[path[order[i]]]++; seconds[path[order[i]]] += cost[order[i]] }
    for (i = 1; i <= n; i++) {
      p = path[order[i]]
      long = recorded ? seconds[p] > 60 : parts[p] > 1
      if (!(p in seen)) { seen[p] = 1; print p "\t" long "\t" env[order[i]] }
    }
  }' "$testfile")

logs="$build/stress"
rm -rf "$logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen

echo "$rounds rounds x $copies copies of each test program, on processors ${cpus:-0-$(($(nproc) - 1))}"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$SECONDS
ran=0
for entry in "${programs[@]}"; do
  IFS=$'\t' read -r path long envs <<<"$entry"
  program="$(basename "$path")"
  [[ "$program" =~ $only ]] || continue
  split=0
  if [ -n "${SPLIT+set}" ]; then
    if [ -n "$SPLIT" ] && [[ "$program" =~ $SPLIT ]]; then split=1; fi
  elif [ "$long" -eq 1 ]; then
    split=1
  fi
  if [ ! -x "$path" ]; then
    echo "$program: not built" >&2
    exit 2
  fi
  IFS=';' read -r -a vars <<<"$envs"
  began=$SECONDS
  for copy in $(seq "$copies"); do
    (
      cd "$build/tests"
      for round in $(seq "$rounds"); do
        log="$logs/$program.$copy.$round.log"
        status=0
        share=()
        if [ "$split" -eq 1 ]; then
          share=(GTEST_TOTAL_SHARDS="$copies" GTEST_SHARD_INDEX=$(( (copy + round) % copies )))
        fi
        env "${vars[@]}" "${share[@]}" "${pin[@]}" timeout "$limit" "$path" >"$log" 2>&1 || status=$?
        if [ "$status" -eq 0 ]; then rm -f "$log"; else echo "exit status $status" >>"$log"; fi
      done
    ) &
  done
  wait
  ran=$((ran + 1))
  failed=$(find "$logs" -name "$program.*.log" | wc -l)
  if [ "$split" -eq 1 ]; then runs="$rounds split"; else runs=$((rounds * copies)); fi
  printf '%-24s %4ds  %d of %s runs failed  (load %s)\n' "$program" $((SECONDS - began)) "$failed" \
         "$runs" "$(cut -d' ' -f1 /proc/loadavg)"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg); $ran programs in $((SECONDS - start))s"

# gtest ends each failed test with "[  FAILED  ] Suite.Name (12 ms)" (a typed or value-parameterised
# one adds ", where ..." before the time); a run that failed without such a line crashed or was stopped.
shopt -s nullglob
failures=("$logs"/*.log)
if [ ${#failures[@]} -eq 0 ]; then
  echo "0 failures"
  exit 0
fi
for log in "${failures[@]}"; do
  program="$(basename "$log")"; program="${program%%.*}"
  tests="$(grep -E '^\[  FAILED  \] [^ ]+.* \([0-9]+ ms\)$' "$log" | awk '{ sub(/,$/, "", $4); print $4 }' | sort -u)"
  if [ -n "$tests" ]; then
    printf '%s\n' "$tests" | sed "s/^/$program: /"
  else
    echo "$program: no failed test, $(tail -n 1 "$log")"
  fi
done | sort | uniq -c | sort -rn
echo "${#failures[@]} failed runs; their output is in $logs"
exit 1
