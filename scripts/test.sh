#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite. The project's own code builds with its warnings as errors.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"
# Line tables are all the sanitizers' reports need (-g1): the full debug information of -g costs an
# eighth of the build's processor time and the links' size.
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON -DORVIK_WERROR=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build "$here/build-test" -j "$jobs"
cd "$here/build-test"
export QT_QPA_PLATFORM=offscreen
# Every entry carries its own time limit (ORVIK_TEST_TIMEOUT in tests/CMakeLists.txt): none is given here.
# Entries spend part of their time waiting on the fake units' silences: one entry more than there
# are cores keeps the cores busy.
if ! ctest --output-on-failure -j "$((jobs + 1))"; then
  # The failures again at the end, where a log cut to its last lines still shows them.
  echo "=== what the failed tests printed of their failures ==="
  grep -B2 -A12 -E '(Failure|FAILED  \]|ERROR: AddressSanitizer|runtime error:|Timeout)' Testing/Temporary/LastTest.log \
    | grep -vE '^This plugin does not support' | tail -n 120 || true
  exit 1
fi
