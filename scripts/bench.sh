#!/usr/bin/env bash
# Builds everything and measures start-up, detection latency, watch cost and
# footprint under Wine against the simulated wireless service.
#   bash scripts/bench.sh           the full run (about 10 minutes)
#   bash scripts/bench.sh --quick   fewer repeats, a shorter watch (under a minute)
#   bash scripts/bench.sh --startup the start-up figures only, in full (a few minutes)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/prepare.sh"
# Wine's own services are started before anything is timed.
orvane_session

echo "bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $("$ORVANE_WINE" --version)"
cd "$build/tests"
"$root/scripts/wine-run" ./orvane_bench.exe "$@"
