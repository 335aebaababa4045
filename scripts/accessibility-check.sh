#!/usr/bin/env bash
# Tries the window as a keyboard and screen-reader user would: the program on
# a private X server and session bus with the virtual mouse, every page visited
# with keys alone (xdotool), a picture of each, then what the accessibility bus
# shows of it (scripts/accessibility-walk.py).
#
#   scripts/accessibility-check.sh [OUT_DIR] [LANGUAGE_CODE] [SCALE]
#
# OUT_DIR gets home.png, keys.png, ... and walk-home.txt, walk-keys.txt, ...
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
source scripts/xvfb.sh
qx_install_missing

out=$(realpath -m "${1:-$root/build/accessibility}")
language=${2:-1033}
scale=${3:-1}
mkdir -p "$out"
bin="$root/build/bin"

work=$(mktemp -d)
export HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME/QX-V9" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
echo "LCID=$language" > "$XDG_CONFIG_HOME/QX-V9/settings"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

qx_start_xvfb
"$bin/qxv9-virtual-mouse" --kind cable </dev/null >/dev/null &
pids+=($!)
sleep 0.5

# The rest runs on a session bus of its own, where the accessibility bus starts.
export QX_BIN="$bin" QX_OUT="$out" QX_SCALE="$scale" QX_ROOT="$root"
dbus-run-session -- bash -c '
  set -euo pipefail
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_SCALE_FACTOR="$QX_SCALE" QT_QPA_PLATFORM=xcb "$QX_BIN/qx-v9" &
  program=$!
  trap "kill $program 2>/dev/null || true" EXIT
  for _ in $(seq 100); do xdotool search --onlyvisible --name "^QX-V9$" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 3
  window=$(xdotool search --onlyvisible --name "^QX-V9$" | head -1)
  # No window manager: the keyboard focus is given to the window directly.
  xdotool windowfocus --sync "$window" || true
  xwininfo -id "$window" | grep -E "Absolute|Width|Height" > "$QX_OUT/geometry.txt" || true
  # From the first control of the page Shift+Tab goes round to close,
  # maximise, minimise, then the page tabs; Up goes from the keys page home.
  for _ in 1 2 3 4; do xdotool key shift+Tab; sleep 0.2; done
  xdotool key Up
  for page in home keys performance macros settings; do
    sleep 1
    import -window root "$QX_OUT/$page.png"
    /usr/bin/python3 "$QX_ROOT/scripts/accessibility-walk.py" > "$QX_OUT/walk-$page.txt" 2>&1 || true
    xdotool key Down
  done
'
tail -qn1 "$out"/walk-*.txt
