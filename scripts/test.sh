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
"$ORVANE_WINESERVER" -p   # keep one wineserver for the whole run
cleanup() { "$ORVANE_WINESERVER" -k 2>/dev/null || true; orvane_display_stop; }
trap cleanup EXIT

# A Wine process that hangs on its way out (seen once, rarely) is given one more try.
ctest --test-dir "$build" --output-on-failure -j2 --repeat after-timeout:2 "$@"
