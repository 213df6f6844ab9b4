#!/usr/bin/env bash
# scripts/apt-get-waiting, which scripts/setup runs apt-get through, against
# locks that another package manager run holds (hold_lock stands in for it):
#   - apt-get update waits for the lock of the package lists and then runs;
#   - apt-get install waits for dpkg's lock and then runs;
#   - a lock that is not let go within the timeout fails with apt's message.
# apt-get works on a private package database in a scratch folder, with no
# sources, so it downloads nothing and never touches the machine's own locks.
# Every step waits for what shows that it happened (the holder's "held", the
# waiter's own words about this case's lock, its exit), never for a time, so a
# machine slowed by other package manager runs only makes it take longer.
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

# Checks the condition until it holds. The limit only keeps a broken case from
# running into ctest's timeout with nothing said; no step relies on it.
wait_until() {
    local end=$((SECONDS + 120))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# Takes the lock on the file in the background and returns once it is held.
# The output file is made here, before the holder starts: a background job
# opens its redirections only once it runs, so nothing is read that it has
# not written.
hold() {
    rm -f "$work/let-go"
    : >"$work/holder.out"
    "$hold_lock" "$1" "$work/let-go" >>"$work/holder.out" &
    holder=$!
    wait_until grep -q held "$work/holder.out"
}

let_go() {
    touch "$work/let-go"
    wait "$holder" || true
    holder=""
}

# Running, and not a child that has ended and waits to be reaped.
still_running() { [ -e "/proc/$waiter" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$waiter/stat" 2>/dev/null; }
waiting_or_ended() { grep -qF "$1" "$2" || ! still_running; }

# Case: lock file, the apt-get command, and what shows that it waits for that
# lock. Each case has an output file of its own, made before the waiter starts.
case_number=0
waits_then_runs() {
    local what="$1" lock="$2" waiting="$3"
    shift 3
    case_number=$((case_number + 1))
    local out="$work/waiter-$case_number.out"
    : >"$out"
    hold "$lock" || { fail "$what: the lock was not taken"; return; }
    # The lock is let go as soon as the waiting shows, long before apt's own limit.
    VEXMIRE_APT_LOCK_TIMEOUT=600 "$apt_get_waiting" "${private[@]}" "$@" >>"$out" 2>&1 &
    waiter=$!
    if ! wait_until waiting_or_ended "$waiting" "$out"; then
        fail "$what: neither waiting nor ended after two minutes"
        cat "$out"
    elif ! still_running; then
        fail "$what: ended while the lock was held"
        cat "$out"
    fi
    let_go
    local status=0
    wait "$waiter" || status=$?
    waiter=""
    if [ "$status" -eq 0 ]; then
        echo "ok: $what"
    else
        fail "$what: exit code $status once the lock was free"
        cat "$out"
    fi
}

# apt-get update gives up on the lists lock at once, and the script says it
# waits; apt-get install waits for dpkg's lock itself and names it.
waits_then_runs "apt-get update waits for the lists lock" "$work/state/lists/lock" \
    "Waiting for another package manager run" update
waits_then_runs "apt-get install waits for dpkg's lock" "$work/dpkg/lock-frontend" \
    "Waiting for cache lock: Could not get lock $work/dpkg/lock-frontend" install -y

# A lock held past the timeout: apt-get's own message, and a failure.
# The lock stays held until the waiter has ended, however long it takes.
hold "$work/state/lists/lock" || fail "timeout: the lock was not taken"
status=0
VEXMIRE_APT_LOCK_TIMEOUT=2 "$apt_get_waiting" "${private[@]}" update >"$work/timeout.out" 2>&1 || status=$?
if [ "$status" -ne 0 ] && grep -qF "Could not get lock $work/state/lists/lock" "$work/timeout.out"; then
    echo "ok: a lock held past the timeout fails with apt-get's message"
else
    fail "a lock held past the timeout: exit code $status"
    cat "$work/timeout.out"
fi
let_go

[ "$failures" -eq 0 ]
