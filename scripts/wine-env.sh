# Sourced by the project's scripts: one Wine prefix owned by the project,
# a display, and the overrides that load the simulated wireless service.
# shellcheck shell=bash

ORVANE_ROOT=${ORVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${ORVANE_WINEPREFIX:-$ORVANE_ROOT/build/wineprefix}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# wlanapi/sensapi: only the project's own DLLs found beside the program.
# mscoree/mshtml: keep wineboot from asking for Mono and Gecko.
export WINEDLLOVERRIDES="wlanapi,sensapi=n;mscoree,mshtml=;winemenubuilder.exe=d"

if [ -x /usr/lib/wine/wine64 ]; then
    ORVANE_WINE=/usr/lib/wine/wine64
else
    ORVANE_WINE=$(command -v wine64 || command -v wine)
fi
ORVANE_WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

# Creates the prefix once: wineboot, a CJK font for the dialogs' "宋体", no
# crash dialog, and the X11 driver's windows of orvane_unmanaged.
orvane_prefix() {
    if [ -f "$WINEPREFIX/.orvane-ready" ]; then orvane_marlett; orvane_unmanaged; return 0; fi
    mkdir -p "$WINEPREFIX"
    echo "wine: preparing prefix $WINEPREFIX" >&2
    "$ORVANE_WINE" wineboot -i >/dev/null 2>&1 || true
    "$ORVANE_WINESERVER" -w
    orvane_regedit \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"宋体"="WenQuanYi Micro Hei"' \
        '"SimSun"="WenQuanYi Micro Hei"' \
        '"新宋体"="WenQuanYi Micro Hei"' \
        '"NSimSun"="WenQuanYi Micro Hei"' \
        '"Microsoft YaHei"="WenQuanYi Micro Hei"' \
        '"微软雅黑"="WenQuanYi Micro Hei"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' \
        '"ShowCrashDialog"=dword:00000000' ''
    orvane_marlett
    orvane_unmanaged
    touch "$WINEPREFIX/.orvane-ready"
}

# With no window manager on the display, Wine's X11 driver waits 2 s for one
# each time it hides a window it has left to the manager (every captioned
# window: a message box closing, the dialog's end, the tray icon's removal).
# Windows that Wine places and hides on its own go at once, as on Windows. A
# prefix made without the setting gets it on its next use.
orvane_unmanaged() {
    [ -f "$WINEPREFIX/.orvane-unmanaged" ] && return 0
    orvane_regedit '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' ''
    touch "$WINEPREFIX/.orvane-unmanaged"
}

# Imports registry lines (the body of a .reg file) into the prefix.
orvane_regedit() {
    local reg
    reg=$(mktemp --suffix=.reg)
    # regedit reads a UTF-16 file with the version 5 header.
    { printf '\xff\xfe'; printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' "$@" | iconv -f UTF-8 -t UTF-16LE; } > "$reg"
    "$ORVANE_WINE" regedit /S "$(winepath_w "$reg")" >/dev/null 2>&1
    "$ORVANE_WINESERVER" -w
    rm -f "$reg"
}

# Wine draws the caption buttons with Marlett; Debian's Wine does not find its
# own copy, and the buttons would show as the letters "0 1 r".
orvane_marlett() {
    local f fonts="$WINEPREFIX/drive_c/windows/Fonts"
    [ -f "$fonts/marlett.ttf" ] && return 0
    for f in /usr/share/wine/fonts/marlett.ttf /usr/lib/wine/fonts/marlett.ttf; do
        if [ -f "$f" ] && [ -d "$fonts" ]; then cp "$f" "$fonts/"; return 0; fi
    done
    return 0
}

winepath_w() { echo "Z:${1//\//\\}"; }

# Starts Xvfb when there is no display. Sets ORVANE_XVFB_PID when it did.
# Xvfb picks a free display number itself (-displayfd) and writes it once it
# accepts connections, so two runs side by side never share a display.
orvane_display() {
    if [ -n "${DISPLAY:-}" ]; then return 0; fi
    local numfile n i
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
    ORVANE_XVFB_PID=$!
    for i in $(seq 100); do
        n=$(tr -dc '0-9' < "$numfile")
        if [ -n "$n" ]; then
            rm -f "$numfile"
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$ORVANE_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$numfile"
    echo "Xvfb did not start" >&2
    return 1
}

orvane_display_stop() {
    if [ -n "${ORVANE_XVFB_PID:-}" ]; then kill "$ORVANE_XVFB_PID" 2>/dev/null || true; wait "$ORVANE_XVFB_PID" 2>/dev/null || true; fi
}

# A display, one wineserver for the whole run, and Wine's own services started
# now by a throw-away program: whatever Wine starts in the background keeps
# the output pipes of the program that started it open, and a caller such as
# CTest would wait on them. Everything is taken down when the shell exits.
orvane_session() {
    orvane_display
    "$ORVANE_WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # one may already be running
    "$ORVANE_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
    trap 'orvane_session_end' EXIT
}

orvane_session_end() {
    "$ORVANE_WINESERVER" -k 2>/dev/null || true
    orvane_display_stop
}
