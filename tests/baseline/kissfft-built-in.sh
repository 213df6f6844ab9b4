#!/usr/bin/env bash
# Checks that each given Linux binary has KissFFT compiled in and needs no
# KissFFT shared library: a player's machine has none.
# Usage: kissfft-built-in.sh BINARY...
set -u
status=0

for binary in "$@"; do
    libraries="$(ldd "$binary" 2>&1)"
    if [ $? -ne 0 ] || grep -qi kissfft <<<"$libraries"; then
        echo "FAILED: $binary needs a KissFFT library (or ldd failed):"
        echo "$libraries"
        status=1
    # The symbol table (the build does not strip) names the real FFT's code,
    # local to the binary.
    elif ! nm "$binary" | grep -q ' t kiss_fftr$'; then
        echo "FAILED: $binary has no hidden kiss_fftr inside (or it was stripped)"
        status=1
    else
        echo "ok: $binary has KissFFT inside and links no KissFFT library"
    fi
done
exit $status
