#!/bin/sh
# What an idle process costs: wake-ups a second over all its threads (their
# voluntary and involuntary context switches) and the share of one core it
# used, both measured over SECONDS (default 20). A thread that ends meanwhile
# takes its counts with it; one that starts counts from zero.
#   bench/idle_wakeups.sh PID [SECONDS]
# Prints: wakeups_per_s=N cpu_percent=N
set -eu
pid=$1
seconds=${2:-20}

# One line per thread: its id, its context switches, its time on a CPU (ns).
sample() {
    for task in /proc/"$pid"/task/*; do
        s=$(awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }' "$task/status" 2>/dev/null) || continue
        c=$(awk '{ print $1 }' "$task/schedstat" 2>/dev/null) || continue
        echo "${task##*/} $s $c"
    done
}

[ -d /proc/"$pid" ] || { echo "no process $pid" >&2; exit 1; }
before=$(mktemp)
trap 'rm -f "$before"' EXIT
sample >"$before"
sleep "$seconds"
sample | awk -v t="$seconds" '
    NR == FNR { s0[$1] = $2; c0[$1] = $3; next }
    { s += $2 - s0[$1]; c += $3 - c0[$1] }
    END { printf "wakeups_per_s=%.2f cpu_percent=%.4f\n", s / t, c / (t * 1e9) * 100 }' "$before" -
