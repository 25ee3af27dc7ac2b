#!/usr/bin/env bash
# Builds the release Orvane.exe (no tests, no simulator) in its own build
# folder and writes dist/Orvane-<version>-win64.zip holding Orvane.exe, the
# user guide 使用说明.txt, the administrative templates under
# PolicyDefinitions/ and SHA256SUMS.
#
# With --msi it writes dist/Orvane-<version>-win64.msi instead, the Windows
# Installer package (wixl, scripts/release_msi.py): per machine into
# Program Files\Orvane with the same files and a Start-menu shortcut.
#
# The same commit gives the same bytes wherever it is built: the PE time stamp
# is the commit's time (SOURCE_DATE_EPOCH, read by GNU ld; set it yourself
# outside a git checkout), the build folders are mapped out of the program,
# the zip's entries have a fixed order, date and attributes, and the MSI's
# codes and times come from the version, the inputs and SOURCE_DATE_EPOCH.
#
# With --institution FILE.eap-config the package is
# dist/Orvane-<version>-<name>-win64.zip (or .msi; name: the file's own name
# without .eap-config) and holds the file beside Orvane.exe, so the program
# uses it from its first start.
#
# --exe FILE packages that program instead of building one (the tests use the
# program of their own build); --version V names the package V instead of
# the VERSION file's version (the tests make a newer package to upgrade to).
#
#   bash scripts/package.sh [--msi] [--build-dir DIR] [--out-dir DIR] [--institution FILE.eap-config]
#                           [--exe FILE] [--version V]
# ORVANE_JOBS sets the build's parallel jobs (default: all processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release
out=$root/dist
institution=
msi=
exe=
version=
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build=$2; shift 2 ;;
        --out-dir) out=$2; shift 2 ;;
        --institution) institution=$2; shift 2 ;;
        --msi) msi=1; shift ;;
        --exe) exe=$2; shift 2 ;;
        --version) version=$2; shift 2 ;;
        *) echo "usage: $0 [--msi] [--build-dir DIR] [--out-dir DIR] [--institution FILE.eap-config] [--exe FILE] [--version V]" >&2
           exit 2 ;;
    esac
done
# Windows Installer's limits: major and minor up to 255, build up to 65535.
if [ -n "$version" ] && ! { [[ "$version" =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,5})$ ]] &&
        [ "${BASH_REMATCH[1]}" -le 255 ] && [ "${BASH_REMATCH[2]}" -le 255 ] && [ "${BASH_REMATCH[3]}" -le 65535 ]; }; then
    echo "package: --version needs major.minor.build (up to 255.255.65535)" >&2
    exit 2
fi
if [ -n "$exe" ] && [ ! -f "$exe" ]; then
    echo "package: $exe is not a file" >&2
    exit 2
fi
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

# cmake, the MinGW-w64 cross compiler, python3 (for the zip) and wixl (for the MSI).
bash "$root/scripts/setup.sh"

[ -n "$version" ] || version=$(head -n 1 "$root/VERSION" | tr -d '[:space:]')
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "package: not a git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 2
fi
export SOURCE_DATE_EPOCH

if [ -z "$exe" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_SIMULATOR=OFF >/dev/null
    # Linked anew every time, so the time stamp is this run's SOURCE_DATE_EPOCH.
    rm -f "$build/bin/Orvane.exe"
    cmake --build "$build" -j"${ORVANE_JOBS:-$(nproc)}" --target Orvane
    exe=$build/bin/Orvane.exe
fi

mkdir -p "$out"
ext=zip
[ -z "$msi" ] || ext=msi
package="$out/Orvane-$version${name:+-$name}-win64.$ext"
extra=()
[ -z "$institution" ] || extra=("$institution")
if [ -n "$msi" ]; then
    python3 "$root/scripts/release_msi.py" "$exe" "$root/docs/user-guide.txt" "$root/policy" "$package" \
        "$SOURCE_DATE_EPOCH" "$version" "${extra[@]}"
else
    python3 "$root/scripts/release_zip.py" "$exe" "$root/docs/user-guide.txt" "$root/policy" "$package" \
        "$SOURCE_DATE_EPOCH" "${extra[@]}"
fi
echo "package: $package"
sha256sum "$package"
