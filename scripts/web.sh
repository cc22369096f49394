#!/usr/bin/env bash
# The game in a browser. Without options: installs what is missing and builds build/web/ (the
# page, its script, the wasm and the game's data). --serve then serves that folder over HTTP on
# 127.0.0.1 (another address with --host, e.g. one of this machine's on the local network, for a
# phone to open); --test runs the phone test in headless Chromium against it.
#
#   scripts/web.sh [--serve [--host ADDR] [--port N]] [--test [TEST OPTIONS...]] [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
}

serve=false
run_tests=false
build=true
host=127.0.0.1
port=8080
test_args=()
value() {
  if (($# < 2)); then
    echo "web.sh: $1 needs a value" >&2
    exit 2
  fi
  printf '%s' "$2"
}
while (($#)); do
  case "$1" in
    --serve) serve=true; shift ;;
    --host) host="$(value "$@")"; shift 2 ;;
    --port) port="$(value "$@")"; shift 2 ;;
    --no-build) build=false; shift ;;
    # The rest of the line is the test's own.
    --test) run_tests=true; shift; test_args=("$@"); break ;;
    -h|--help) usage; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
if [[ ! $port =~ ^[0-9]{1,5}$ ]] || ((port < 1 || port > 65535)); then
  echo "web.sh: --port: expected a port number from 1 to 65535, got '$port'" >&2
  exit 2
fi
# An address or a host name, nothing a shell or the server could read as more.
if [[ ! $host =~ ^[A-Za-z0-9.:-]+$ ]]; then
  echo "web.sh: --host: expected an IP address or a host name, got '$host'" >&2
  exit 2
fi

# The web preset's build folder: the page is at its top.
page=build/web
jobs="${WEB_JOBS:-4}"
# What the page is made of; the server gives out these and nothing else of the build folder.
page_files=(index.html sceneplay.js sceneplay.wasm sceneplay.data)

# The desktop preset whose tools and sceneplay serve the browser build: the test preset's when it
# is configured (CI has just built it; its tools make the same files), else the release preset's.
desktop=release
[[ -f build/test/CMakeCache.txt ]] && desktop=test

build_page() {
  bash scripts/install-deps.sh
  # The artwork, catalogues and glyph atlas are made by the desktop build's own tools.
  cmake --preset "$desktop" >/dev/null
  cmake --build --preset "$desktop" --target game_resources -j "$jobs"
  cmake --preset web -DGAME_WEB_RESOURCES="$PWD/build/$desktop/resources" >/dev/null
  cmake --build --preset web --target sceneplay_web -j "$jobs"
  echo "web.sh: the page is $page/index.html"
}

run_test() {
  # The desktop sceneplay of the same tree plays the reference.
  cmake --preset "$desktop" >/dev/null
  cmake --build --preset "$desktop" --target sceneplay -j "$jobs"
  node tests/web/phone-test.mjs --build "$page" --sceneplay "build/$desktop/app/sceneplay" "${test_args[@]}"
}

serve_page() {
  if [[ ! -f $page/index.html ]]; then
    echo "web.sh: no page in $page/: build it first (scripts/web.sh)" >&2
    exit 1
  fi
  case "$host" in
    127.*|localhost|::1) ;;
    *) echo "web.sh: serving on $host: every device that reaches this address can open the game" >&2 ;;
  esac
  local shown="$host"
  [[ $shown == *:* ]] && shown="[$shown]"
  echo "Serving http://$shown:$port/ (Ctrl-C stops)"
  exec python3 - "$host" "$port" "$page" "${page_files[@]}" <<'PY'
import functools, http.server, socket, sys

host, port, folder, files = sys.argv[1], int(sys.argv[2]), sys.argv[3], set(sys.argv[4:])


class Page(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def send_head(self):
        name = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        if name not in files:
            self.send_error(404)
            return None
        self.path = "/" + name
        return super().send_head()


class Server(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6 if ":" in host else socket.AF_INET


Server((host, port), functools.partial(Page, directory=folder)).serve_forever()
PY
}

if $build; then
  build_page
fi
if $run_tests; then
  run_test
fi
if $serve; then
  serve_page
fi
