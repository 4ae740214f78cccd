#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release preset's auto bench and judges "Trace all curves" and
# `vantrel --auto` end to end on the chart corpus (bench/corpus): every chart
# worked on as --auto works on a picture (its axes found from its labels, or
# the truth's with --truth-axes), the curves found, the false ones, the
# legend's order, the charts right end to end and the charts a minute on two
# threads. The exit status is 1 when a goal is missed. Arguments go to the
# program, e.g.
#   ./scripts/auto_bench.sh --truth-axes --verbose
# BENCH_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "${BENCH_JOBS:-2}" --target vantrel_auto_bench
export QT_QPA_PLATFORM=offscreen
exec ./build/release/bench/vantrel_auto_bench "$@"
