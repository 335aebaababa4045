#!/usr/bin/env bash
# Installs what is missing, builds the programs and their Debian package, and
# leaves qx-v9_<version>_<arch>.deb in the project folder:
#   scripts/package.sh && sudo apt install ./qx-v9_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
qx_install_missing

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target qx-v9 qxv9ctl qxv9-virtual-mouse qx_compressed_docs
out="$root/build/package"
rm -rf "$out"
cpack --config build/CPackConfig.cmake -B "$out"
rm -f "$root"/qx-v9_*.deb
cp "$out"/qx-v9_*.deb "$root/"
echo "Package: $(ls "$root"/qx-v9_*.deb)"
echo "Install it with: sudo apt install ./$(cd "$root" && ls qx-v9_*.deb)"
