#!/usr/bin/env bash
# scripts/apt-get-waiting, which scripts/setup runs apt-get through, against
# locks that another package manager run holds (hold_lock stands in for it):
#   - apt-get update waits for the lock of the package lists and then runs;
#   - apt-get install waits for dpkg's lock and then runs;
#   - a lock that is not let go within the timeout fails with apt's message.
# apt-get works on a private package database in a scratch folder, with no
# sources, so it downloads nothing and never touches the machine's own locks.
# Exit code 77 (skipped) without apt-get.
set -euo pipefail
hold_lock="$1"
apt_get_waiting="$2"
command -v apt-get >/dev/null || exit 77

work="$(mktemp -d)"
holder=""
waiter=""
cleanup() {
    touch "$work/let-go"
    for pid in $waiter $holder; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/state/lists/partial" "$work/dpkg/updates" "$work/cache/archives/partial" \
    "$work/etc/apt.conf.d" "$work/etc/preferences.d" "$work/etc/sources.list.d" "$work/log"
touch "$work/dpkg/status" "$work/etc/sources.list"
private=(-o Dir::State="$work/state" -o Dir::State::status="$work/dpkg/status" -o Dir::Cache="$work/cache"
    -o Dir::Etc="$work/etc" -o Dir::Log="$work/log" -o APT::Sandbox::User="$(id -un)")

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# Runs until the condition holds; false after 60 s.
wait_until() {
    local end=$((SECONDS + 60))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# Takes the lock on the file in the background and returns once it is held.
hold() {
    rm -f "$work/let-go" "$work/holder.out"
    "$hold_lock" "$1" "$work/let-go" >"$work/holder.out" &
    holder=$!
    wait_until grep -q held "$work/holder.out"
}

let_go() {
    touch "$work/let-go"
    wait "$holder" || true
    holder=""
}

still_running() { kill -0 "$waiter" 2>/dev/null; }
waiting_or_ended() { grep -q "$1" "$work/waiter.out" || ! still_running; }

# Case: lock file, the apt-get command, and what shows that it waits.
waits_then_runs() {
    local what="$1" lock="$2" waiting="$3"
    shift 3
    hold "$lock" || { fail "$what: the lock was not taken"; return; }
    VEXMIRE_APT_LOCK_TIMEOUT=120 "$apt_get_waiting" "${private[@]}" "$@" >"$work/waiter.out" 2>&1 &
    waiter=$!
    wait_until waiting_or_ended "$waiting" || true
    if ! still_running; then
        fail "$what: ended while the lock was held"
    elif ! grep -q "$waiting" "$work/waiter.out"; then
        fail "$what: no sign of waiting"
    fi
    let_go
    local status=0
    wait "$waiter" || status=$?
    waiter=""
    if [ "$status" -eq 0 ]; then
        echo "ok: $what"
    else
        fail "$what: exit code $status once the lock was free"
        cat "$work/waiter.out"
    fi
}

waits_then_runs "apt-get update waits for the lists lock" "$work/state/lists/lock" \
    "Waiting for another package manager run" update
waits_then_runs "apt-get install waits for dpkg's lock" "$work/dpkg/lock-frontend" \
    "Could not get lock" install -y

# A lock held past the timeout: apt-get's own message, and a failure.
hold "$work/state/lists/lock" || fail "timeout: the lock was not taken"
status=0
VEXMIRE_APT_LOCK_TIMEOUT=2 "$apt_get_waiting" "${private[@]}" update >"$work/waiter.out" 2>&1 || status=$?
if [ "$status" -ne 0 ] && grep -q "Could not get lock $work/state/lists/lock" "$work/waiter.out"; then
    echo "ok: a lock held past the timeout fails with apt-get's message"
else
    fail "a lock held past the timeout: exit code $status"
    cat "$work/waiter.out"
fi
let_go

[ "$failures" -eq 0 ]
