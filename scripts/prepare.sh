# Sourced by test.sh, bench.sh and fuzz.sh (with $root set): installs what is
# missing, builds everything, and prepares the project's Wine prefix.
# Sets $build and the ORVANE_* variables of wine-env.sh.
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

build=${ORVANE_BUILD_DIR:-$root/build}
source "$root/scripts/wine-env.sh"
orvane_prefix
