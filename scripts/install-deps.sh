#!/usr/bin/env bash
# Installs the Debian packages this project builds and tests with. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libpng-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  famfamfam-flag-png
  libutfcpp-dev clang libclang-rt-14-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libsdl2-dev libimgui-dev xvfb xauth libx11-dev libxtst-dev
  python3 ccache clang-format clang-tidy
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The consent-string test runs the framework's reference decoder under node.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The reference decoder, at the version the lock file pins.
reference="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/consent/tcf-reference"
if [ ! -d "$reference/node_modules/@iabtechlabtcf/core" ]; then
  (cd "$reference" && npm ci --no-audit --no-fund)
fi
