#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the release preset and runs the benchmarks
# headless. The program makes its own inputs in a scratch folder and ends with
# one table of medians and ratios, each figure against its bound; the exit
# status is 1 when one is out of bounds. Arguments go to the program, e.g.
#   ./scripts/bench.sh --benchmark_repetitions=9
# BENCH_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "${BENCH_JOBS:-2}" --target vantrel_bench
export QT_QPA_PLATFORM=offscreen
exec ./build/release/bench/vantrel_bench "$@"
