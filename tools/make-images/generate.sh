#!/usr/bin/env bash
# Redraws the editor's images and the preview sheet into assets/images/.
# Usage: generate.sh <tools build dir> <repo root>
set -euo pipefail
build_dir="$1"
root="$2"

cmake --build "$build_dir" --target VexmireMakeImages
tool="$(find "$build_dir" -type f -name VexmireMakeImages -perm -u+x -path '*VexmireMakeImages_artefacts*' | head -n 1)"
if [ -z "$tool" ]; then
    echo "make-images: VexmireMakeImages not found under $build_dir (configure with -DVEXMIRE_BUILD_TOOLS=ON)" >&2
    exit 1
fi

"$tool" "$root/assets/images"
