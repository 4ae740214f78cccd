#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package of a built tree with CPack, with the settings
# scripts/package.sh uses on its release build, unpacks it and checks it: the
# files it holds, its dependencies, the unpacked program's --version and
# --help, the manual page as man renders it, the desktop entry and the
# metainfo as their validators and each other see them, the changelog's
# version, and lintian.
#
# Usage: package_check.sh BUILD_DIR SCRATCH_DIR CPACK FILE_LIST
# FILE_LIST names every installed file, one a line, relative to /usr.
set -euo pipefail
build="$1"
scratch="$2"
cpack="$3"
files="$4"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

for tool in dpkg-deb dpkg-parsechangelog dpkg-architecture objdump man col appstreamcli desktop-file-validate \
  lintian python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing; ./scripts/setup.sh installs it"
done

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
packages=("$scratch"/cpack/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "cpack made no single package"
deb="${packages[0]}"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/vantrel"

# The unpacked program runs; its version names the package.
version_line="$("$program" --version)" || fail "$program --version failed"
[[ "$version_line" =~ ^vantrel\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]] ||
  fail "--version printed '$version_line'"
version="${BASH_REMATCH[1]}"
[ "$(basename "$deb")" = "vantrel_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb")"
help="$("$program" --help)" || fail "$program --help failed"
[[ "$help" == "usage: vantrel "* ]] || fail "--help printed: $help"
options="$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)"
[ -n "$options" ] || fail "--help names no option"

expected="$(sed 's|^|/usr/|' "$files" | sort)"
actual="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort)"
[ "$actual" = "$expected" ] || fail "the package holds other files:
expected:
$expected
packaged:
$actual"

# Every library the program links is a dependency (dpkg-shlibdeps found it),
# and so are the image-format plugins, which Qt loads at run time.
depends="$(dpkg-deb -f "$deb" Depends)"
dependencies="$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
for library in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  holder="$(dpkg -S "*/$multiarch/$library" 2>/dev/null | sed -n '1s/[:,].*//p')"
  [ -n "$holder" ] || fail "no installed package holds $library"
  grep -qx -- "$holder" <<<"$dependencies" ||
    fail "Depends ($depends) lacks $holder, which holds $library"
done
grep -qx qt6-image-formats-plugins <<<"$dependencies" ||
  fail "Depends ($depends) lacks qt6-image-formats-plugins"

# The manual page renders without a warning and has its sections; every
# option of --help is described under OPTIONS, and the usage error's exit
# status under EXIT STATUS.
page="$(LC_ALL=C MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/vantrel.1.gz" \
  2>"$scratch/man.log" | col -b)" || fail "man -l failed: $(cat "$scratch/man.log")"
[ ! -s "$scratch/man.log" ] || fail "man warns: $(cat "$scratch/man.log")"
section() {
  awk -v name="$1" '$0 == name { inside = 1; next } /^[A-Z][A-Z ]*$/ { inside = 0 } inside' \
    <<<"$page"
}
for name in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES; do
  [ -n "$(section "$name")" ] || fail "the manual page has no $name section"
done
# Each section is taken whole before grep looks at it: grep -q stops at its
# first match, and under pipefail the section's awk, cut off, would fail.
described="$(section OPTIONS)"
for option in $options; do
  grep -qF -- "$option" <<<"$described" || fail "the manual page's OPTIONS lack $option"
done
usage_status=0
"$program" --no-such-option 2>/dev/null || usage_status=$?
[ "$usage_status" -ne 0 ] || fail "an unknown option gave exit status 0"
statuses="$(section "EXIT STATUS")"
for status in 0 "$usage_status"; do
  grep -Eq "^ +$status( |$)" <<<"$statuses" || fail "the manual page's EXIT STATUS lacks $status"
done
grep -q "vantrel $version" <<<"$page" || fail "the manual page is not of vantrel $version"

zcat "$root/usr/share/doc/vantrel/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's newest entry is not $version"

# The desktop entry and the metainfo pass their validators and agree: the
# metainfo is named by the entry's id, launches it, offers the same types,
# and its newest release is this version.
desktop="$root/usr/$(grep '^share/applications/' "$files")"
metainfo="$root/usr/$(grep '^share/metainfo/' "$files")"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli rejects $metainfo: $(cat "$scratch/appstream.log")"
python3 - "$desktop" "$metainfo" "$version" <<'PYTHON' || fail "the metainfo and the desktop entry disagree"
import os
import sys
import xml.etree.ElementTree as tree

desktop, metainfo, version = sys.argv[1:]
desktop_id = os.path.basename(desktop)
component = tree.parse(metainfo).getroot()
component_id = component.findtext("id")
problems = []
if os.path.basename(metainfo) != f"{component_id}.metainfo.xml":
    problems.append(f"{metainfo} holds the id {component_id}")
if desktop_id != f"{component_id}.desktop":
    problems.append(f"the desktop entry {desktop_id} is not named after the id {component_id}")
if component.findtext("launchable[@type='desktop-id']") != desktop_id:
    problems.append(f"the metainfo does not launch {desktop_id}")
with open(desktop, encoding="utf-8") as entry:
    fields = dict(line.rstrip("\n").split("=", 1) for line in entry if "=" in line)
entry_types = {t for t in fields["MimeType"].split(";") if t}
provided_types = {t.text for t in component.findall("provides/mediatype")}
if provided_types != entry_types:
    problems.append(f"the metainfo provides {sorted(provided_types)}, the entry {sorted(entry_types)}")
if component.findtext("provides/binary") != "vantrel":
    problems.append("the metainfo does not provide the binary vantrel")
releases = component.findall("releases/release")
if not releases or releases[0].get("version") != version:
    problems.append(f"the newest release of the metainfo is not {version}")
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON

lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$scratch/lintian.log")"

echo "packaged $(basename "$deb"): $(echo "$actual" | tr '\n' ' ')"
echo "depends: $depends"
