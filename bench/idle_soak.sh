#!/bin/sh
# The window left alone with the virtual mouse behind its receiver, as a
# person leaves it in the tray all day: every INTERVAL seconds for SECONDS in
# all (default 1800 and 60) it prints the window's resident memory, its open
# file descriptors and its wake-ups and CPU share since the last line, then
# the same for the virtual mouse. Memory and descriptors must stay flat.
#   bench/idle_soak.sh BIN_FOLDER DISPLAY [SECONDS] [INTERVAL]
# BIN_FOLDER holds qx-v9 and qxv9-virtual-mouse (build/bin); DISPLAY is a
# free X display number for a private Xvfb (e.g. :53). Everything runs with
# a private HOME and runtime folder under a temporary folder, removed at the end.
set -eu
bin=$(cd "$1" && pwd)
display=$2
seconds=${3:-1800}
interval=${4:-60}
here=$(cd "$(dirname "$0")" && pwd)

root=$(mktemp -d /tmp/qx-idle-soak-XXXXXX)
mkdir -p "$root/home" "$root/config" "$root/runtime"
chmod 700 "$root/runtime"
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    sleep 1
    rm -rf "$root"
}
trap cleanup EXIT INT TERM

export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" DISPLAY="$display"
unset DBUS_SESSION_BUS_ADDRESS || true
Xvfb "$display" -screen 0 1400x900x24 >/dev/null 2>&1 &
pids="$!"
sleep 1
# Its standard input stays open and silent, as in a terminal nobody types in.
mkfifo "$root/stdin"
"$bin/qxv9-virtual-mouse" --kind receiver <"$root/stdin" >"$root/mouse.log" 2>&1 &
mouse=$!
exec 9>"$root/stdin"
pids="$mouse $pids"
"$bin/qx-v9" >"$root/window.log" 2>&1 &
window=$!
pids="$window $pids"
# Past the start-up read.
sleep 10

rss() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }
fds() { ls /proc/"$1"/fd | wc -l; }

# "wakeups_per_s=A cpu_percent=B" as "A B".
values() { sed 's/[a-z_]*=//g' "$1"; }

echo "elapsed_s window_rss_kb window_fds window_wakeups_per_s window_cpu_percent mouse_rss_kb mouse_fds mouse_wakeups_per_s mouse_cpu_percent"
elapsed=0
while [ "$elapsed" -lt "$seconds" ]; do
    "$here/idle_wakeups.sh" "$window" "$interval" >"$root/window.cost" &
    measuring=$!
    "$here/idle_wakeups.sh" "$mouse" "$interval" >"$root/mouse.cost"
    wait "$measuring"
    elapsed=$((elapsed + interval))
    echo "$elapsed $(rss "$window") $(fds "$window") $(values "$root/window.cost") $(rss "$mouse") $(fds "$mouse") $(values "$root/mouse.cost")"
done
