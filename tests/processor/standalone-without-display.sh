#!/usr/bin/env bash
# Starts the standalone program with a display that cannot be opened (none set,
# and one that does not exist): it must end at once with exit code 1 and a line
# naming the display, not crash.
set -u
program="$1"
status=0

for display in "" ":9999"; do
    output="$(env DISPLAY="$display" timeout 60 "$program" 2>&1)"
    code=$?
    if [ "$code" -ne 1 ] || ! grep -q "cannot open the display \"$display\"" <<<"$output"; then
        echo "DISPLAY=\"$display\": exit code $code, output:"
        echo "$output"
        status=1
    fi
done

[ "$status" -eq 0 ] && echo "the standalone program refused both displays"
exit $status
