#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite. The project's own code builds with its warnings as errors.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON -DORVIK_WERROR=ON
cmake --build "$here/build-test" -j "$jobs"
cd "$here/build-test"
export QT_QPA_PLATFORM=offscreen
# Every entry carries its own time limit (ORVIK_TEST_TIMEOUT in tests/CMakeLists.txt): none is given here.
ctest --output-on-failure -j "$jobs"
