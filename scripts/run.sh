#!/usr/bin/env bash
# Installs what is missing, builds, and starts the QX-V9 configuration program.
# With no QX-V9 present it first starts the virtual mouse, so there is a mouse
# to set up; with no display it runs under Xvfb, writes screenshot.png of the
# main window (and one picture per page in build/screenshots/) and stops.
# Arguments go to the program (for example -hide).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
source scripts/xvfb.sh
qx_install_missing

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target qx-v9 qxv9-virtual-mouse qxv9ctl
bin="$root/build/bin"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/qx-v9-run-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if ! "$bin/qxv9ctl" list >/dev/null 2>&1; then
  echo "No QX-V9 found: starting the virtual mouse (qxv9-virtual-mouse --kind cable)."
  echo "Stop it to see the window follow the mouse away; start it again to bring it back."
  "$bin/qxv9-virtual-mouse" --kind cable </dev/null >/dev/null &
  pids+=($!)
  for _ in $(seq 100); do
    "$bin/qxv9ctl" list >/dev/null 2>&1 && break
    sleep 0.05
  done
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/qx-v9" "$@"
  exit 0
fi

echo "No display: running under Xvfb."
qx_start_xvfb

shots="$root/build/screenshots"
rm -rf "$shots" && mkdir -p "$shots"
QXV9_SCREENSHOT_DIR="$shots" "$bin/qx-v9" "$@"
cp "$shots/performance.png" "$root/screenshot.png" 2>/dev/null || cp "$shots/home.png" "$root/screenshot.png"
echo "Screenshot of the main window: $root/screenshot.png"
echo "Every page: $shots/"
