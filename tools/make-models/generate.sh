#!/usr/bin/env bash
# Regenerates assets/models/ (the 38 model files and README.md).
# Usage: generate.sh <tools build dir> <repo root>
set -euo pipefail
build_dir="$1"
root="$2"
cmake --build "$build_dir" --target make_models
mkdir -p "$root/assets/models"
"$build_dir/tools/make-models/make_models" "$root/assets/models"
