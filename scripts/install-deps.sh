#!/usr/bin/env bash
# Installs the Debian packages the console needs to build, run and test; skips what is present.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config lld
      qt6-base-dev qt6-base-private-dev qt6-charts-dev qt6-serialport-dev libgl-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev libdvbpsi-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
