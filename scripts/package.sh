#!/usr/bin/env bash
# Builds the release Orvane.exe (no tests, no simulator) in its own build
# folder and writes dist/Orvane-<version>-win64.zip holding Orvane.exe, the
# user guides 使用说明.txt (Chinese) and Guide.txt (English) and SHA256SUMS.
#
# The same commit gives the same bytes wherever it is built: the PE time stamp
# is the commit's time (SOURCE_DATE_EPOCH, read by GNU ld; set it yourself
# outside a git checkout), the build folders are mapped out of the program,
# and the zip's entries have a fixed order, date and attributes.
#
# With --institution FILE.eap-config the zip is
# dist/Orvane-<version>-<name>-win64.zip (name: the file's own name without
# .eap-config) and holds the file beside Orvane.exe, so the program uses it
# from its first start.
#
#   bash scripts/package.sh [--build-dir DIR] [--out-dir DIR] [--institution FILE.eap-config]
# ORVANE_JOBS sets the build's parallel jobs (default: all processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release
out=$root/dist
institution=
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build=$2; shift 2 ;;
        --out-dir) out=$2; shift 2 ;;
        --institution) institution=$2; shift 2 ;;
        *) echo "usage: $0 [--build-dir DIR] [--out-dir DIR] [--institution FILE.eap-config]" >&2; exit 2 ;;
    esac
done
name=
if [ -n "$institution" ]; then
    base=$(basename "$institution")
    name=${base%.eap-config}
    # The name goes into the zip's file name: plain letters, digits, "." "_" "-".
    if [ "$name" = "$base" ] || ! [[ "$name" =~ ^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$ ]]; then
        echo "package: --institution needs a file named <name>.eap-config (letters, digits, . _ -)" >&2
        exit 2
    fi
    if [ ! -f "$institution" ] || [ "$(stat -c %s "$institution")" -gt 1048576 ] ||
       ! grep -q "EAPIdentityProviderList" "$institution"; then
        echo "package: $institution is not an eap-config file of at most 1 MB" >&2
        exit 2
    fi
fi

# cmake, the MinGW-w64 cross compiler and python3 (for the zip).
bash "$root/scripts/setup.sh"

version=$(head -n 1 "$root/VERSION" | tr -d '[:space:]')
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "package: not a git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 2
fi
export SOURCE_DATE_EPOCH

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_SIMULATOR=OFF >/dev/null
# Linked anew every time, so the time stamp is this run's SOURCE_DATE_EPOCH.
rm -f "$build/bin/Orvane.exe"
cmake --build "$build" -j"${ORVANE_JOBS:-$(nproc)}" --target Orvane

mkdir -p "$out"
if [ -n "$name" ]; then
    zip="$out/Orvane-$version-$name-win64.zip"
    python3 "$root/scripts/release_zip.py" "$build/bin/Orvane.exe" "$root/docs/user-guide.txt" \
        "$root/docs/user-guide-en.txt" "$zip" "$SOURCE_DATE_EPOCH" "$institution"
else
    zip="$out/Orvane-$version-win64.zip"
    python3 "$root/scripts/release_zip.py" "$build/bin/Orvane.exe" "$root/docs/user-guide.txt" \
        "$root/docs/user-guide-en.txt" "$zip" "$SOURCE_DATE_EPOCH"
fi
echo "package: $zip"
sha256sum "$zip"
