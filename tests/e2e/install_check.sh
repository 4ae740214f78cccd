#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch DESTDIR and checks the layout: the program
# in bin/, its desktop entry in share/applications/ (valid, naming the
# installed program and icon), the icon in the hicolor theme, the AppStream
# metainfo, the manual page and the package's documents, nothing else.
#
# Usage: install_check.sh BUILD_DIR SCRATCH_DIR FILE_LIST
# FILE_LIST names every installed file, one a line, relative to the prefix.
set -euo pipefail
build="$1"
root="$2"
files="$3"
prefix=/usr

rm -rf "$root"
mkdir -p "$root"
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >"$root.log"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

expected="$(sed "s|^|$prefix/|" "$files" | sort)"
actual="$(cd "$root" && find . -type f -o -type l | sed 's|^\.||' | sort)"
[ "$actual" = "$expected" ] || fail "installed files differ:
expected:
$expected
installed:
$actual"

program="$root$prefix/bin/vantrel"
desktop="$root$prefix/$(grep '^share/applications/' "$files")"
icon="$root$prefix/share/icons/hicolor/scalable/apps/vantrel.svg"

[ -x "$program" ] || fail "$program is not executable"
# Installed without the build tree's run path, it still finds every library.
if grep -q "not found" <<<"$(ldd "$program")"; then
  fail "$(ldd "$program" | grep "not found")"
fi

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
else
  echo "desktop-file-validate not found (package desktop-file-utils); skipping validation"
fi
# On a file, or without one (from a menu) with the Open dialog to choose it.
grep -qx 'Exec=vantrel --choose %f' "$desktop" ||
  fail "$desktop does not start the installed vantrel on a file, or choosing one"
# Offered for every picture format the program opens, and for PDF documents.
for type in image/bmp image/png image/jpeg image/gif image/tiff image/webp application/pdf; do
  grep -q "^MimeType=\(.*;\)\?$type;" "$desktop" || fail "$desktop does not offer to open $type"
done
grep -qx 'Icon=vantrel' "$desktop" || fail "$desktop does not name the installed icon"

python3 - "$icon" <<'PYTHON' || fail "$icon is not a usable SVG"
import sys
import xml.etree.ElementTree as tree
svg = tree.parse(sys.argv[1]).getroot()
assert svg.tag == "{http://www.w3.org/2000/svg}svg", svg.tag
assert svg.get("viewBox"), "no viewBox"
PYTHON

echo "installed: $(echo "$actual" | tr '\n' ' ')"
