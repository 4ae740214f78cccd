#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, writes the seed corpora, and runs
# each target for SECONDS (default 30) on its corpus in build/fuzz/corpus/NAME.
# A crash, sanitizer finding, hang or huge allocation is copied to
# fuzz/regressions/NAME/ (rerun by the ordinary tests) and fails the script.
# Expects ./scripts/setup.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build=build/fuzz
targets=(fuzz_number_text fuzz_table_file fuzz_bmp_decoder fuzz_picture_containers fuzz_journal
  fuzz_axes_file)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF -DVANTREL_FUZZ=ON \
  >/dev/null
cmake --build "$build" --target make_seeds "${targets[@]}"

rm -rf "$build/seeds"
"$build/fuzz/make_seeds" "$build/seeds" >/dev/null

# The targets work in memory, pictures capped at 65,536 pixels and tables at
# 512 bytes, so no input may take seconds or allocate more than a few
# megabytes: a slower input or a larger allocation is a finding. A 16 MB
# quarantine still holds far more than one input's freed memory, for
# use-after-free, without the page faults of the default 256 MB, which cost
# the table target a fifth of its time.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Options of one target: the table file's work grows with lines times fields,
# and 512 bytes already hold every mix of breaks, commas and 64-byte blocks.
target_options() {
  case "$1" in
    fuzz_table_file) echo "-max_len=512" ;;
  esac
}

failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  cp "$build/seeds/$target"/* "$corpus"/
  rm -f "$artifacts"/*
  before=$(ls "$corpus" | wc -l)

  status=0
  # shellcheck disable=SC2046  # the options are words
  "$build/fuzz/$target" "$corpus" $(target_options "$target") \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=64 >"$log" 2>&1 || status=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$target: ${executions:-?} executions in ${seconds} s, no finding (corpus $before -> $(ls "$corpus" | wc -l) inputs)"
  else
    failed=1
    echo "$target: FINDING after ${executions:-?} executions (libFuzzer exit $status); log: $log"
    grep -E '^(==[0-9]+==ERROR|==== fuzz check failed|SUMMARY|.*runtime error)' "$log" || tail -n 30 "$log"
    mkdir -p "fuzz/regressions/$target"
    found=0
    for input in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
      if [ -f "$input" ]; then
        cp "$input" "fuzz/regressions/$target/"
        echo "$target: kept fuzz/regressions/$target/$(basename "$input")"
        found=1
      fi
    done
    if [ "$found" -eq 0 ]; then
      echo "$target: no crashing input was saved"
    fi
  fi
done
exit "$failed"
