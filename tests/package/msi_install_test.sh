#!/usr/bin/env bash
# Installs the packages of make_msi_packages.sh with Wine's msiexec, silently,
# in a Wine prefix of its own (thrown away at the end, so the project's prefix
# never holds an installed product):
#   install                 the files in C:\Program Files\Orvane as packaged,
#                           the Start-menu shortcut, one entry in Settings
#   the same again          nothing changes, still one entry
#   the same version with
#   an institution's file   not installed: that version is there already
#   a newer version         replaces the older: one entry, the newer program
#   the older again         refused: a newer one is installed
#   remove                  the files, the shortcut and the entry gone
#   msi_install_test.sh DIR SOURCE_DIR
set -uo pipefail
dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$source_dir/scripts/wine-env.sh"
read -r version newer < "$dir/versions"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/orvane-msi-prefix.XXXXXX")
export WINEPREFIX
log=$WINEPREFIX.log
# Whatever Wine leaves running holds no pipe of the caller (CTest): every
# Wine command writes to the log.
wine() { "$ORVANE_WINE" "$@" </dev/null >>"$log" 2>&1; }
finish() {
    "$ORVANE_WINESERVER" -k >/dev/null 2>&1
    "$ORVANE_WINESERVER" -w >/dev/null 2>&1
    rm -rf "$WINEPREFIX" "$log" "$guide"
}
trap finish EXIT

failures=0
guide=$WINEPREFIX.guide
PYTHONPATH="$source_dir/scripts" python3 -c 'import sys, release_zip; sys.stdout.buffer.write(release_zip.guide_bytes(sys.argv[1]))' \
    "$source_dir/docs/user-guide.txt" > "$guide"
fail() { echo "msi install: $*"; failures=$((failures + 1)); }

wine wineboot -i
"$ORVANE_WINESERVER" -w
program_files="$WINEPREFIX/drive_c/Program Files/Orvane"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

msiexec() {
    local rc
    wine msiexec "$@"
    rc=$?
    "$ORVANE_WINESERVER" -w
    return $rc
}

# The Uninstall entries named Orvane, one line each: "<key> <version>".
entries() {
    local out
    out=$(mktemp)
    wine reg export "$uninstall" "$(winepath_w "$out")" /y
    iconv -f UTF-16LE -t UTF-8 "$out" | tr -d '\r' | python3 -c '
import re, sys
key = None
found = {}
for line in sys.stdin:
    line = line.rstrip("\n")
    m = re.match(r"\[.*\\Uninstall\\(.+)\]$", line)
    if m:
        key = m.group(1)
    elif key and line == "\"DisplayName\"=\"Orvane\"":
        found[key] = found.get(key, "?")
    elif key and line.startswith("\"DisplayVersion\"="):
        found.setdefault("#" + key, line.split("=", 1)[1].strip("\""))
for key in sorted(k for k in found if not k.startswith("#")):
    print(key, found.get("#" + key, "?"))
'
    rm -f "$out"
}

product_code() {
    msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'
}

# The shortcut: Windows puts it into the all-users Start menu, Wine into the
# installing user's.
shortcut() {
    find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
         "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Orvane.lnk' 2>/dev/null
}

# The installed files against the package's inputs.
expect_files() {
    local exe=$1 name
    cmp -s "$program_files/Orvane.exe" "$exe" || fail "$2: Orvane.exe is not $exe"
    for name in Orvane.admx en-US/Orvane.adml zh-CN/Orvane.adml; do
        cmp -s "$program_files/PolicyDefinitions/$name" "$source_dir/policy/$name" ||
            fail "$2: PolicyDefinitions/$name is not policy/$name"
    done
    cmp -s "$program_files/UserGuide.txt" "$guide" || fail "$2: UserGuide.txt is not the guide as packaged"
    [ -n "$(shortcut)" ] || fail "$2: no Start-menu shortcut"
}

expect_entry() {
    local want="$1 $2" got
    got=$(entries)
    [ "$got" = "$want" ] || fail "$3: Settings lists '$got', not '$want'"
}

old=$dir/Orvane-$version-win64.msi
institution=$dir/Orvane-$version-good-win64.msi
new=$dir/Orvane-$newer-win64.msi

msiexec /i "$(winepath_w "$old")" /qn || fail "install: msiexec failed ($?)"
expect_files "$dir/Orvane.exe" install
expect_entry "$(product_code "$old")" "$version" install
[ ! -e "$program_files/good.eap-config" ] || fail "install: an institution's file without one packaged"

msiexec /i "$(winepath_w "$old")" /qn || fail "the same again: msiexec failed ($?)"
expect_files "$dir/Orvane.exe" "the same again"
expect_entry "$(product_code "$old")" "$version" "the same again"

# Windows answers 1638 (another version of this product is installed); Wine
# ends with 0 and leaves the product as it was.
msiexec /i "$(winepath_w "$institution")" /qn
expect_entry "$(product_code "$old")" "$version" "the same version with an institution's file"
[ ! -e "$program_files/good.eap-config" ] || fail "the same version with an institution's file: its file installed"

msiexec /i "$(winepath_w "$new")" /qn || fail "upgrade: msiexec failed ($?)"
expect_files "$dir/newer/Orvane.exe" upgrade
expect_entry "$(product_code "$new")" "$newer" upgrade

if msiexec /i "$(winepath_w "$old")" /qn; then
    fail "the older again: installed over the newer"
fi
expect_files "$dir/newer/Orvane.exe" "the older again"
expect_entry "$(product_code "$new")" "$newer" "the older again"

msiexec /x "$(winepath_w "$new")" /qn || fail "remove: msiexec failed ($?)"
left=$(find "$program_files" -type f 2>/dev/null)
[ -z "$left" ] || fail "remove: files left: $left"
[ -z "$(shortcut)" ] || fail "remove: the shortcut is left"
[ -z "$(entries)" ] || fail "remove: Settings still lists $(entries)"

if [ $failures -ne 0 ]; then
    echo "--- Wine's output"; tail -n 40 "$log"
    exit 1
fi
echo "msi install: install, the same again, the same version again, upgrade, downgrade and removal as they should be"
