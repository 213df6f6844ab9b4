#!/usr/bin/env bash
# Regenerates assets/impulses/ (ir01.bin … ir18.bin and README.md).
# Usage: generate.sh <tools build dir> <repo root>
set -euo pipefail
build_dir="$1"
root="$2"
cmake --build "$build_dir" --target make_impulses
mkdir -p "$root/assets/impulses"
"$build_dir/tools/make-impulses/make_impulses" "$root/assets/impulses"
