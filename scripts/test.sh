#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build and every test, headless: the normal build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
./scripts/build.sh dev
ctest --preset dev
./scripts/build.sh asan
ctest --preset asan
./scripts/fuzz.sh 30
