#!/usr/bin/env bash
# Builds everything and measures start-up, detection latency, watch cost and
# footprint under Wine against the simulated wireless service.
#   bash scripts/bench.sh           the full run (about 10 minutes)
#   bash scripts/bench.sh --quick   fewer repeats, a shorter watch (under a minute)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

build=${ORVANE_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
orvane_prefix
orvane_display
# One wineserver for the whole run, and Wine's own services started before
# anything is timed.
"$ORVANE_WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # one may already be running
"$ORVANE_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
cleanup() { "$ORVANE_WINESERVER" -k 2>/dev/null || true; orvane_display_stop; }
trap cleanup EXIT

echo "bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $("$ORVANE_WINE" --version)"
cd "$build/tests"
"$root/scripts/wine-run" ./orvane_bench.exe "$@"
