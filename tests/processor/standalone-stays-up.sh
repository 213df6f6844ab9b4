#!/usr/bin/env bash
# Starts the standalone program, checks that it is still running a few seconds
# later and stops it. Exit code 77 (skipped) without a display.
set -u
program="$1"
seconds="${VEXMIRE_STANDALONE_SECONDS:-8}"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run (scripts/test does)"
    exit 77
fi

"$program" &
pid=$!
sleep "$seconds"

if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
    echo "standalone program was still running after ${seconds} s"
    exit 0
fi

wait "$pid"
echo "standalone program ended early with exit code $?"
exit 1
