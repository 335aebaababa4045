#!/usr/bin/env bash
# Installs what is missing, builds, and starts the QX-V9 configuration program.
# With no real QX-V9 present it first starts the virtual mouse; with no display
# it runs under Xvfb, writes screenshot.png of the main window and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
qx_install_missing imagemagick

cmake -S . -B build -G Ninja >/dev/null
cmake --build build
bin="$root/build/bin"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/qx-v9-run-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if ! "$bin/qxv9ctl" list --real-only >/dev/null 2>&1; then
  echo "No QX-V9 found: starting the virtual mouse (qxv9-virtual-mouse --kind cable)."
  "$bin/qxv9-virtual-mouse" --kind cable &
  pids+=($!)
  sleep 0.5
fi

if [ -n "${DISPLAY:-}" ]; then
  "$bin/qx-v9" "$@"
  exit 0
fi

echo "No display: running under Xvfb."
Xvfb :97 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:97
sleep 1
"$bin/qx-v9" "$@" &
app=$!
pids+=($app)
sleep 4
import -window root -crop 1121x780+79+60 +repage "$root/screenshot.png"
echo "Screenshot of the main window: $root/screenshot.png"
