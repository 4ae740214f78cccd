#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build, then open the program on the sample picture in a scratch
# working folder (the program works on the files of its current folder).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
./scripts/setup.sh
./scripts/build.sh dev

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available; run it under Xvfb instead: xvfb-run -a ./scripts/run.sh" >&2
  exit 1
fi

workdir="${VANTREL_WORKDIR:-$root/build/sample-run}"
mkdir -p "$workdir"
if [ ! -f "$workdir/image.bmp" ]; then
  cp "$root/build/dev/sample/sample.bmp" "$workdir/image.bmp"
fi
echo "Working folder: $workdir (image.bmp and its table image.csv)"
cd "$workdir"
exec "$root/build/dev/app/vantrel"
