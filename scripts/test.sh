#!/usr/bin/env bash
# Builds everything and runs every test under Wine (one wineserver, one display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

build=${ORVANE_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
orvane_prefix
orvane_display
# One wineserver for the whole run, and Wine's own services started now by a
# throw-away program: whatever Wine starts in the background keeps the output
# pipes of the program that started it open, and CTest would wait on them.
"$ORVANE_WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # one may already be running
"$ORVANE_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
cleanup() { "$ORVANE_WINESERVER" -k 2>/dev/null || true; orvane_display_stop; }
trap cleanup EXIT

# A Wine process that hangs on its way out (seen once, rarely) is given one more try.
ctest --test-dir "$build" --output-on-failure -j2 --repeat after-timeout:2 "$@"
