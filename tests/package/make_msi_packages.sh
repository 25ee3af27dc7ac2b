#!/usr/bin/env bash
# Makes, once per test run, the MSI packages the MSI tests read and install,
# from the program of this build (no release build):
#   Orvane-<version>-win64.msi        the VERSION file's version
#   Orvane-<version>-good-win64.msi   the same version with an institution's file
#   Orvane-<newer>-win64.msi          the next build number, its Orvane.exe
#                                     other bytes (a marker appended)
# and `versions` ("<version> <newer>"), Orvane.exe and newer/Orvane.exe.
#   make_msi_packages.sh OUT ORVANE_EXE
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
exe=$2
rm -rf "$out"
mkdir -p "$out/newer"
version=$(head -n 1 "$root/VERSION" | tr -d '[:space:]')
IFS=. read -r major minor build <<< "$version"
newer=$major.$minor.$((build + 1))
cp "$exe" "$out/Orvane.exe"
cp "$exe" "$out/newer/Orvane.exe"
printf 'a newer build\n' >> "$out/newer/Orvane.exe"
package() { bash "$root/scripts/package.sh" --msi --out-dir "$out" "$@" >/dev/null; }
package --exe "$out/Orvane.exe"
package --exe "$out/Orvane.exe" --institution "$root/tests/fixtures/eap-config/good.eap-config"
package --exe "$out/newer/Orvane.exe" --version "$newer"
echo "$version $newer" > "$out/versions"
