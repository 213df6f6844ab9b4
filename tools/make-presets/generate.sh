#!/usr/bin/env bash
# Regenerates assets/presets/ (the 18 "<factory name>.preset" texts).
# Usage: generate.sh <tools build dir> <repo root>
set -euo pipefail
build_dir="$1"
root="$2"
cmake --build "$build_dir" --target VexmireMakePresets
mkdir -p "$root/assets/presets"
# The artefact folder is named after the build type.
generator="$(find "$build_dir/tools/make-presets" -type f -name VexmireMakePresets -perm -u+x | head -n 1)"
"$generator" "$root/assets/presets"
