#!/usr/bin/env bash
# Installs what is missing, builds the console and starts it in the data folder ./run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
# Configured once; after that the build itself configures again when a CMake file changed, and
# builds nothing when nothing did.
if [ ! -f "$here/build-release/build.ninja" ]; then
  cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF -DORVIK_BENCHMARKS=OFF
fi
cmake --build "$here/build-release"
mkdir -p "$here/run"
cd "$here/run"
exec "$here/build-release/src/console/orvik_en"
