#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian machine (as root).
# Cheap when everything is there already.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
for p in cmake make python3 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
         wine wine64 fonts-wine xvfb xauth fonts-wqy-microhei googletest locales imagemagick x11-utils openssl \
         msitools wixl; do
    have "$p" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    echo "setup: installing ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${need[@]}"
fi

# Chinese locale: gives the ANSI code page 936 that the tool's users have.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
    sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi
