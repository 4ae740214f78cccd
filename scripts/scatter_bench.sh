#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release preset's scatter bench and judges "Find similar markers"
# on the scatter corpus (bench/corpus/scatter): every set of every chart
# found from its seed marker, the markers found, the false points and the
# centre error per program and marker shape, born-digital and scanned, and
# the time of a find. The exit status is 1 when a goal is missed. Arguments
# go to the program, e.g.
#   ./scripts/scatter_bench.sh --misses
# BENCH_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "${BENCH_JOBS:-2}" --target vantrel_scatter_bench
export QT_QPA_PLATFORM=offscreen
exec ./build/release/bench/vantrel_scatter_bench "$@"
