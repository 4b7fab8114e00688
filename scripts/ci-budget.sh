#!/usr/bin/env bash
# Measures the test command of the README (bash scripts/test.sh) on a clean clone, pinned to a few
# cores, and prints where the time goes.
#
#   scripts/ci-budget.sh [REV]        REV: commit or branch to measure (default HEAD)
#
#   CORES=0,1   cores to run on (taskset list, default 0,1; e.g. CORES=0-7)
#   REPO=path   repository to clone (default: the one holding this script)
#   KEEP=1      keep the temporary folder (its path is printed)
#
# Prints wall time and processor time (user + sys) of the whole command, the share of install
# check, configure, build and test, the gtest totals summed over every test process, and the ten
# slowest test programs and ctest entries. No compiler cache is used: CI has none.
set -euo pipefail

rev="${1:-HEAD}"
cores="${CORES:-0,1}"
repo="${REPO:-$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel)}"
commit="$(git -C "$repo" rev-parse --verify "$rev^{commit}")"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/ci-budget.XXXXXX")"
cleanup() { if [ "${KEEP:-0}" = 1 ]; then echo "kept: $tmp"; else rm -rf "$tmp"; fi; }
trap cleanup EXIT

git clone --quiet --no-local --no-checkout "$repo" "$tmp/src"
git -C "$tmp/src" checkout --quiet --detach "$commit"

# No compiler cache: drop ccache's compiler links from PATH and every setting that would bring it in.
PATH="$(printf '%s' "$PATH" | tr ':' '\n' | grep -v -e ccache | paste -sd: -)"
export PATH CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER CXX CC CXXFLAGS CFLAGS LDFLAGS \
      CMAKE_GENERATOR CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL MAKEFLAGS

# cmake and ctest go through a shim that records each phase's wall and processor time.
real_cmake="$(command -v cmake)"
real_ctest="$(command -v ctest)"
mkdir -p "$tmp/shim"
for tool in cmake ctest; do
  real="$real_cmake"; [ "$tool" = ctest ] && real="$real_ctest"
  cat >"$tmp/shim/$tool" <<EOF
#!/usr/bin/env bash
phase=$tool
if [ $tool = cmake ]; then
  case " \$* " in
    *" --build "*) phase=build ;;
    *" -S "*|*" -B "*) phase=configure ;;
  esac
else
  phase=test
fi
TIMEFORMAT="\$phase %R %U %S"
exec 3>&2
{ time "$real" "\$@" 2>&3; } 2>>"$tmp/phases"
EOF
  chmod +x "$tmp/shim/$tool"
done

echo "measuring $commit on cores $cores ($(nproc --all) on the machine)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
set +e
TIMEFORMAT="total %R %U %S"
{ time PATH="$tmp/shim:$PATH" taskset -c "$cores" bash "$tmp/src/scripts/test.sh" \
    >"$tmp/log" 2>&1; } 2>"$tmp/total"
status=$?
set -e
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$status" -ne 0 ]; then
  echo "test command failed ($status); last lines of its output:"
  tail -n 40 "$tmp/log"
  KEEP=1
fi

if grep -qi ccache "$tmp/src/build-test/CMakeCache.txt" 2>/dev/null; then
  echo "warning: the build picked up ccache:"; grep -i ccache "$tmp/src/build-test/CMakeCache.txt"
fi

awk '
  function mmss(s) { return sprintf("%dm%04.1fs", int(s / 60), s - 60 * int(s / 60)) }
  $1 == "total" { tw = $2; tc = $3 + $4; tu = $3; ts = $4; next }
  { w[$1] += $2; c[$1] += $3 + $4 }
  END {
    printf "\nwall %s   processor %s (user %s, sys %s)\n", mmss(tw), mmss(tc), mmss(tu), mmss(ts)
    w["install check"] = tw - w["configure"] - w["build"] - w["test"]
    c["install check"] = tc - c["configure"] - c["build"] - c["test"]
    printf "%-14s %10s %6s %12s %6s\n", "phase", "wall", "share", "processor", "share"
    n = split("install check,configure,build,test", ph, ",")
    for (i = 1; i <= n; i++)
      printf "%-14s %10s %5.1f%% %12s %5.1f%%\n", ph[i], mmss(w[ph[i]]), 100 * w[ph[i]] / tw,
             mmss(c[ph[i]]), (tc > 0 ? 100 * c[ph[i]] / tc : 0)
  }' "$tmp/total" "$tmp/phases"

# Per-test figures from ctest's own log: each entry's command, time and gtest totals.
testlog="$tmp/src/build-test/Testing/Temporary/LastTest.log"
if [ -f "$testlog" ]; then
  awk -v top=10 '
    /^[0-9]+\/[0-9]+ Test: / { name = $3 }
    /^Command: / { prog = $2; gsub(/"/, "", prog); sub(/.*\//, "", prog) }
    /\[  PASSED  \] [0-9]+ test/ { passed += $4 }
    /\[  FAILED  \] [0-9]+ test/ { failed += $4 }
    /\[  SKIPPED \] [0-9]+ test/ { skipped += $4 }
    /^Test time = / {
      t = $4; entries++; et[name] = t; pt[prog] += t; pn[prog]++; sum += t
    }
    END {
      printf "\nctest entries %d, summed entry time %.1fs\n", entries, sum
      printf "gtest totals over all processes: %d passed, %d failed, %d skipped\n", passed, failed, skipped
      print "\nslowest test programs (summed over their entries):"
      cmd = "sort -g -r | head -n " top
      for (p in pt) printf "%9.2fs  %-34s %5d entries\n", pt[p], p, pn[p] | cmd
      close(cmd)
      print "\nslowest ctest entries:"
      for (e in et) printf "%9.2fs  %s\n", et[e], e | cmd
      close(cmd)
    }' "$testlog"
fi
exit "$status"
