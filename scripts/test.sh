#!/usr/bin/env bash
# Builds everything and runs every test under Wine (one wineserver, one display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/prepare.sh"
orvane_session

# A Wine process that hangs on its way out (seen once, rarely) is given one more try.
ctest --test-dir "$build" --output-on-failure -j2 --repeat after-timeout:2 "$@"
