#!/usr/bin/env bash
# Builds Orvane.exe and runs it under Wine against the simulated wireless
# service with the demo scenario, in the Chinese locale (code page 936).
# With a display the dialog appears there; without one it runs on a virtual
# display and a screenshot of the dialog is written to build/run/orvane-screenshot.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${ORVANE_BUILD_DIR:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target Orvane wlansim sensapisim

# The run folder: the program, the simulated service beside it (its default
# scenario is wlansim.ini next to wlanapi.dll), config.ini and log.txt.
run="$build/run"
mkdir -p "$run"
cp "$build/bin/Orvane.exe" "$build/sim/wlanapi.dll" "$build/sim/sensapi.dll" "$run/"
cp "$root/simwlan/scenarios/demo.ini" "$run/wlansim.ini"

cat <<MSG
Orvane runs against the simulated wireless service (scenario: $run/wlansim.ini).
Demo account for "eduroam" (WPA2-Enterprise):  account demo@orvane.edu   password orvane-demo
Pass phrase of "Orvane-Home" (WPA2-Personal):   orvane-home-key   ("Cafe-Open" is open: no account, no password)
MSG

source "$root/scripts/wine-env.sh"
export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
orvane_prefix
cd "$run"
if [ -n "${DISPLAY:-}" ]; then
    exec "$ORVANE_WINE" Orvane.exe "$@"
fi

# No display: a virtual one, Wine's own desktop (so the dialog has its
# caption), a screenshot once the dialog is up, then the tool is closed.
orvane_display
trap '"$ORVANE_WINESERVER" -k 2>/dev/null || true; orvane_display_stop' EXIT
"$ORVANE_WINE" explorer /desktop=Orvane,640x420 Orvane.exe "$@" >/dev/null 2>&1 &
shot="$run/orvane-screenshot.png"
for _ in $(seq 60); do
    sleep 1
    if xwininfo -root -tree 2>/dev/null | grep -q 'Orvane'; then break; fi
done
sleep 3
import -display "$DISPLAY" -window root -crop 640x420+0+0 +repage "$shot"
echo "No display: the dialog ran on a virtual one; screenshot written to $shot"
