#!/usr/bin/env bash
# Set-up, build and every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh dev
export QT_QPA_PLATFORM=offscreen
ctest --preset dev
./scripts/fuzz.sh 30
