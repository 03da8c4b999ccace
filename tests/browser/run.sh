#!/usr/bin/env bash
# The browser test (CTest label `browser`): builds the browser build (build/web), serves it on a
# free loopback port (web/serve.py, as ./play --web does) and plays it in Debian's Chromium with
# play.mjs. Installs emscripten,
# Chromium and playwright-core (npm, pinned in package-lock.json) when missing; never downloads a
# browser. Screenshots and the console go to a temporary folder, named at the end.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."
source .ci/common.sh

ensure_web_packages browser
configure_web
build_web
if [[ ! -d tests/browser/node_modules/playwright-core ]]; then
  echo "== installing playwright-core" >&2
  (cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2)
fi

out=$(mktemp -d -t sillage-browser.XXXXXX)
# A copy of the site is served: the test changes it to try an update of the build.
cp -r build/web/site "$out/site"
python3 -u web/serve.py --bind 127.0.0.1 --directory "$out/site" 0 >"$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
  port=$(grep -o 'port [0-9]*' "$out/server.log" | head -1 | cut -d' ' -f2 || true)
  [[ -n $port ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[[ -n $port ]] || { echo "error: the web server did not start:" >&2; cat "$out/server.log" >&2; exit 1; }

status=0
node tests/browser/play.mjs "http://127.0.0.1:$port/" "$out" "$out/site" || status=$?

# The page's recording replays headless from the same stored progress: the replay, recorded
# again, names the same objects in the same frames (its final wait runs to a later end).
native=build/release/app/sillage
if [[ $status == 0 && -x $native ]]; then
  mkdir -p "$out/replay-data"
  cp "$out/settings.json" "$out/replay-data/settings.json"
  "$native" --headless --script "$out/input.txt" --seed 5 --data-dir "$out/replay-data" \
    --record "$out/again.txt" --trace "$out/replay.jsonl" --max-seconds 20 >/dev/null || true
  commands() { grep -v '^#' "$1" | sed '$d'; }
  if [[ "$(commands "$out/input.txt")" == "$(commands "$out/again.txt")" ]] &&
    grep -q '"type":"FlavorPick"' "$out/replay.jsonl"; then
    echo "ok: the page's recording replays headless to the same frames and the flavour pick"
  else
    echo "FAIL: the page's recording does not replay headless the same:" >&2
    diff <(commands "$out/input.txt") <(commands "$out/again.txt") >&2 || true
    status=1
  fi
elif [[ $status == 0 ]]; then
  echo "note: no native build at $native, so the page's recording is not replayed headless" >&2
fi
echo "screenshots and console: $out" >&2
exit "$status"
