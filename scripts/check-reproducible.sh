#!/usr/bin/env bash
# Builds the release package twice from copies of this tree in two different
# folders (different lengths, so a leaked path also shifts bytes) and checks
# that Orvane.exe, the zip and the MSI come out byte-identical, that the program holds
# neither folder's path and that its PE time stamp is the commit's time; then
# checks the zip's contents (tests/package/check_package.py).
# No compiler cache is used: each build compiles everything itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
export CCACHE_DISABLE=1
export ORVANE_JOBS=${ORVANE_JOBS:-1}

# What a checkout of this tree holds (tracked and new files, not ignored ones),
# taken once, so both builds start from the same sources even while the tree
# is being edited.
snapshot="$work/sources.tar"
(cd "$root" && git ls-files -z -c -o --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) > "$snapshot"
for tree in a second-tree; do
    mkdir -p "$work/$tree/src"
    tar -xf "$snapshot" -C "$work/$tree/src"
    bash "$work/$tree/src/scripts/package.sh" --build-dir "$work/$tree/build" --out-dir "$work/$tree/dist" >/dev/null
done

status=0
version=$(head -n 1 "$root/VERSION" | tr -d '[:space:]')
zip=Orvane-$version-win64.zip
cmp "$work/a/build/bin/Orvane.exe" "$work/second-tree/build/bin/Orvane.exe" || { echo "Orvane.exe differs"; status=1; }
cmp "$work/a/dist/$zip" "$work/second-tree/dist/$zip" || { echo "$zip differs"; status=1; }
for tree in a second-tree; do
    if grep -a -q -e "$work" -e "$root" "$work/$tree/build/bin/Orvane.exe"; then
        echo "Orvane.exe ($tree) holds a build path"; status=1
    fi
done
want=$(LC_ALL=C TZ=UTC date -u -d "@$SOURCE_DATE_EPOCH" '+%a %b %e %H:%M:%S %Y')
stamp_utc=$(TZ=UTC LC_ALL=C x86_64-w64-mingw32-objdump -p "$work/a/build/bin/Orvane.exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
if [ "$(echo "$stamp_utc" | tr -s ' ')" != "$(echo "$want" | tr -s ' ')" ]; then
    echo "PE time stamp '$stamp_utc' (UTC) is not the commit's time '$want'"; status=1
fi
python3 "$root/tests/package/check_package.py" "$work/a/dist/$zip" "$work/a/build/bin/Orvane.exe" "$root" || status=1

# An institution's zip from each tree (the program is only linked again): the
# same bytes, and the file beside Orvane.exe as it was given.
for tree in a second-tree; do
    bash "$work/$tree/src/scripts/package.sh" --build-dir "$work/$tree/build" --out-dir "$work/$tree/dist" \
        --institution "$work/$tree/src/tests/fixtures/eap-config/good.eap-config" >/dev/null
done
izip=Orvane-$version-good-win64.zip
cmp "$work/a/dist/$izip" "$work/second-tree/dist/$izip" || { echo "$izip differs"; status=1; }
python3 - "$work/a/dist/$izip" "$root/tests/fixtures/eap-config/good.eap-config" <<'PY' || status=1
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
data = zipfile.ZipFile(sys.argv[1]).read("good.eap-config") if "good.eap-config" in names else None
if "Orvane.exe" not in names or data != open(sys.argv[2], "rb").read():
    print("institution zip lacks Orvane.exe or the file as given:", names)
    sys.exit(1)
PY

# The MSI from each tree: the same bytes, and the program in it the one built.
for tree in a second-tree; do
    bash "$work/$tree/src/scripts/package.sh" --msi --build-dir "$work/$tree/build" --out-dir "$work/$tree/dist" >/dev/null
done
msi=Orvane-$version-win64.msi
cmp "$work/a/dist/$msi" "$work/second-tree/dist/$msi" || { echo "$msi differs"; status=1; }
msiextract -C "$work/msi" "$work/a/dist/$msi" >/dev/null
cmp "$work/msi/Orvane/Orvane.exe" "$work/a/build/bin/Orvane.exe" || { echo "$msi does not hold the built Orvane.exe"; status=1; }
[ $status -eq 0 ] && sha256sum "$work/a/dist/$zip" "$work/a/dist/$msi" | sed "s|  .*/|  |; s|^|reproducible: |"
exit $status
