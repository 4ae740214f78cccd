#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release preset's corpus bench and judges "Trace curve" on the
# chart corpus (bench/corpus): every curve of every chart traced from three
# seeded starts, a table of the guides filled, skipped and unsure and of the
# wrong heights per program, style and kind of line, the time per trace, and
# a cut-out of each wrong height in build/release/corpus-cutouts. The exit
# status is 1 when a goal is missed. Arguments go to the program, e.g.
#   ./scripts/corpus_bench.sh --only gnuplot --unsure-cutouts
# BENCH_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "${BENCH_JOBS:-2}" --target vantrel_corpus_bench
export QT_QPA_PLATFORM=offscreen
exec ./build/release/bench/vantrel_corpus_bench --cutouts build/release/corpus-cutouts "$@"
