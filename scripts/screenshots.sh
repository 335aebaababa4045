#!/usr/bin/env bash
# Makes the README's pictures of the main window, docs/screenshots/*.png: the
# program under Xvfb with the virtual mouse, one picture per page, and the
# window without a mouse.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
source scripts/xvfb.sh
qx_install_missing

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target qx-v9 qxv9-virtual-mouse qxv9ctl
bin="$root/build/bin"

# A private home: the pictures show a fresh installation.
work=$(mktemp -d)
export HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

qx_start_xvfb

out="$root/docs/screenshots"
mkdir -p "$out"
shots="$work/shots"
mkdir -p "$shots"

# Without a mouse: the home page says what to do.
QXV9_SCREENSHOT_DIR="$shots" "$bin/qx-v9"
cp "$shots/home.png" "$out/no-mouse.png"

"$bin/qxv9-virtual-mouse" --kind receiver </dev/null >/dev/null &
pids+=($!)
sleep 0.5
rm -f "$shots"/*.png
# A recorded macro, so that the macro page shows one.
"$bin/qxv9ctl" import-macro "$root/docs/screenshots/combo-macro.xml" >/dev/null
QXV9_SCREENSHOT_DIR="$shots" "$bin/qx-v9"
for page in home keys performance macros settings; do
  cp "$shots/$page.png" "$out/$page.png"
done
echo "Pictures in $out:"
ls "$out"
