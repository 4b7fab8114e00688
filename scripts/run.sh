#!/usr/bin/env bash
# Installs what is missing, builds the console and starts it in the data folder ./run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF -DORVIK_BENCHMARKS=OFF
cmake --build "$here/build-release"
mkdir -p "$here/run"
cd "$here/run"
exec "$here/build-release/src/console/orvik_en"
