#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the program for release (the `package`
# preset, in build/package/release) with Debian's hardening flags, and turns
# it into build/package/vantrel_VERSION_ARCH.deb with CPack. Install it with
#   sudo apt install ./build/package/vantrel_*.deb
# PACKAGE_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

# The flags Debian builds its own packages with: fortified libc calls, stack
# protection, read-only relocations bound at start.
flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build --preset package --parallel "${PACKAGE_JOBS:-2}"

rm -f build/package/vantrel_*.deb
cpack --config build/package/release/CPackConfig.cmake -B build/package
ls build/package/vantrel_*.deb
