#!/usr/bin/env bash
# Installs the Debian packages this project builds and tests with. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libpng-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  librsvg2-dev
  libutfcpp-dev clang libclang-rt-14-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-freefont-ttf
  gettext libboost-locale-dev libicu-dev
  libsdl2-dev libimgui-dev xvfb xauth libx11-dev libxtst-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libfreetype-dev glslang-tools
  python3 ccache clang-format clang-tidy-22
  chromium emscripten libstb-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# npm installs the vector flags the build renders, the reference decoder the consent-string
# test runs under node, and the browser build's tools (its phone test drives Debian's chromium).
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

# The npm packages, at the versions their lock files pin; after this the build needs no network.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for pinned in "resources/flags:flag-icons" "tests/consent/tcf-reference:@iabtechlabtcf/core"; do
  folder="$root/${pinned%%:*}"
  if [ ! -d "$folder/node_modules/${pinned#*:}" ]; then
    (cd "$folder" && npm ci --no-audit --no-fund)
  fi
done
# The browser build's tools, without their install scripts: the SQLite source is compiled by the
# build, and the browser driver must not download a browser of its own.
for tool in puppeteer-core pngjs better-sqlite3; do
  if [ ! -d "$root/node_modules/$tool" ]; then
    (cd "$root" && npm ci --ignore-scripts --no-audit --no-fund)
    break
  fi
done
