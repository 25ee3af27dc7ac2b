#!/usr/bin/env bash
# Builds the release Orvane.exe (no tests, no simulator) in its own build
# folder and writes dist/Orvane-<version>-win64.zip holding Orvane.exe, the
# user guide 使用说明.txt and SHA256SUMS.
#
# The same commit gives the same bytes wherever it is built: the PE time stamp
# is the commit's time (SOURCE_DATE_EPOCH, read by GNU ld; set it yourself
# outside a git checkout), the build folders are mapped out of the program,
# and the zip's entries have a fixed order, date and attributes.
#
#   bash scripts/package.sh [--build-dir DIR] [--out-dir DIR]
# ORVANE_JOBS sets the build's parallel jobs (default: all processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release
out=$root/dist
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build=$2; shift 2 ;;
        --out-dir) out=$2; shift 2 ;;
        *) echo "usage: $0 [--build-dir DIR] [--out-dir DIR]" >&2; exit 2 ;;
    esac
done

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
zip="$out/Orvane-$version-win64.zip"
python3 "$root/scripts/release_zip.py" "$build/bin/Orvane.exe" "$root/docs/user-guide.txt" "$zip" "$SOURCE_DATE_EPOCH"
echo "package: $zip"
sha256sum "$zip"
