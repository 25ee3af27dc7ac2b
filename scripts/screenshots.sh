#!/usr/bin/env bash
# Makes the README's pictures: the tool under Wine on a virtual display at
# 96 DPI, against the demo scenario, walked through a login to "eduroam" by
# tools/demo-driver, once in Chinese in the Chinese locale (code page 936) and
# once in English in an English one. Writes into docs/ (or $ORVANE_SHOTS_DIR):
#   screenshot-login.png      the login view as the tool starts
#   screenshot-success.png    the worker's message over the dialog
#   screenshot-connected.png  the connected view
# and the same in English as screenshot-login-en.png and so on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${ORVANE_BUILD_DIR:-$root/build}
out=${ORVANE_SHOTS_DIR:-$root/docs}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
# The driver target brings Orvane.exe and the simulated service with it.
cmake --build "$build" -j"${ORVANE_JOBS:-$(nproc)}" --target orvane_demo_driver
driver="$build/bin/orvane_demo_driver.exe"
mkdir -p "$out"

source "$root/scripts/wine-env.sh"
orvane_prefix
# Always a private virtual display: the pictures must not depend on (or show)
# the caller's own screen.
unset DISPLAY
orvane_display

work=$(mktemp -d)
wine_pid=
cleanup() {
    # Only the prefix this script uses (WINEPREFIX from wine-env.sh).
    "$ORVANE_WINESERVER" -k 2>/dev/null || true
    if [ -n "$wine_pid" ]; then wait "$wine_pid" 2>/dev/null || true; fi
    orvane_display_stop
    rm -rf "$work"
}
trap cleanup EXIT


# Waits for the driver to reach a stage; the first start of a prefix is slow.
wait_for_stage() {
    local stage=$1 i
    for i in $(seq 240); do
        if [ -f "$work/$stage.ready" ]; then return 0; fi
        if [ -f "$work/failed" ]; then
            echo "screenshots: the demo run failed: $(cat "$work/failed")" >&2
            return 1
        fi
        if ! kill -0 "$wine_pid" 2>/dev/null; then
            echo "screenshots: Wine ended before stage $stage" >&2
            cat "$work/wine.log" >&2
            return 1
        fi
        sleep 0.5
    done
    echo "screenshots: timed out waiting for stage $stage" >&2
    return 1
}

desktop_window() {
    xwininfo -root -tree | awk '/"Orvane - Wine desktop"/ { print $1; exit }'
}

# Takes the virtual desktop's picture cut to the rectangle the driver named
# (desktop pixels: left top right bottom), with a small margin around it.
shoot() {
    local stage=$1 file=$2 left top right bottom win margin=8
    wait_for_stage "$stage"
    read -r left top right bottom < "$work/$stage.ready"
    win=$(desktop_window)
    if [ -z "$win" ]; then
        echo "screenshots: Wine's desktop window is not there" >&2
        return 1
    fi
    left=$(( left > margin ? left - margin : 0 ))
    top=$(( top > margin ? top - margin : 0 ))
    right=$(( right + margin ))
    bottom=$(( bottom + margin ))
    import -silent -window "$win" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$out/$file"
    echo "screenshots: $out/$file"
    touch "$work/$stage.go"
}

# One walk through the demo: the language switch, the locale, and what the
# pictures' names end with.
demo() {
    local switch=$1 locale=$2 suffix=$3
    rm -f "$work"/*.ready "$work"/*.go "$work/done" "$work/failed"
    # A new Wine session, so that the programs take this locale.
    "$ORVANE_WINESERVER" -k 2>/dev/null || true
    if [ -n "$wine_pid" ]; then wait "$wine_pid" 2>/dev/null || true; fi
    # Wine's own desktop, so that the windows have their captions and frames.
    LC_ALL=$locale LANG=$locale "$ORVANE_WINE" explorer /desktop=Orvane,800x600 "$(winepath_w "$driver")" \
        "$work" "$switch" >"$work/wine.log" 2>&1 &
    wine_pid=$!
    shoot login "screenshot-login$suffix.png"
    shoot success "screenshot-success$suffix.png"
    shoot connected "screenshot-connected$suffix.png"
    for _ in $(seq 60); do
        if [ -f "$work/done" ]; then return 0; fi
        if [ -f "$work/failed" ]; then
            echo "screenshots: the demo run failed at its end: $(cat "$work/failed")" >&2
            exit 1
        fi
        sleep 0.5
    done
    echo "screenshots: the tool did not end; pictures are written all the same" >&2
}

demo /lang:zh zh_CN.UTF-8 ""
demo /lang:en C.UTF-8 "-en"
