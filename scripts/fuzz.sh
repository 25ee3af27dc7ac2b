#!/usr/bin/env bash
# Runs the fuzz targets of the account store and its Base64 decoder for longer
# than the test command does: scripts/fuzz.sh [seconds per target] [seed]
# (defaults: 300 s and a seed from the clock, printed). A failing input is
# written to <build>/tests/fuzz-failure-*.bin; rerun it with
#   ORVANE_FUZZ_REPLAY=<that file name> scripts/fuzz.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/prepare.sh"

export ORVANE_FUZZ_SECONDS=${1:-${ORVANE_FUZZ_SECONDS:-300}}
export ORVANE_FUZZ_SEED=${2:-${ORVANE_FUZZ_SEED:-$(date +%s)}}
echo "fuzz: seed=$ORVANE_FUZZ_SEED seconds=$ORVANE_FUZZ_SECONDS per target"
cd "$build/tests"
# The run's own time box is the budget; a hang is caught by the program itself.
"$ORVANE_WINE" ./fuzz_config.exe
