#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release preset's axes bench and judges "Find axes" on the chart
# corpora (bench/corpus and bench/corpus-axes): a table of the axes found,
# their worst error over the plot area and the wrong calibrations accepted,
# per program, style and axis kind, the time per chart, and every wrong or
# refused axis with its reason. The exit status is 1 when a goal is missed.
# Arguments go to the program, e.g.
#   ./scripts/axes_bench.sh --only gnuplot
# BENCH_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "${BENCH_JOBS:-2}" --target vantrel_axes_bench
export QT_QPA_PLATFORM=offscreen
exec ./build/release/bench/vantrel_axes_bench "$@"
