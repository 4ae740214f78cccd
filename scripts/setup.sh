#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs with apt-get whatever the build, the tests and the program need and
# is missing; quick when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-image-formats-plugins libpoppler-qt6-dev libpoppler-private-dev qt6-svg-dev libpng-dev libtiff-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tesseract-ocr tesseract-ocr-eng libtesseract-dev
  clang-14 libclang-rt-14-dev clang-format
  fonts-liberation2 fonts-ipafont-gothic fontconfig
  xvfb xdotool openbox wmctrl x11-utils imagemagick python3 desktop-file-utils
  locales
  dpkg-dev file lintian appstream man-db
  cmark-gfm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# A locale with a decimal comma, for the tests that show the values export
# keeps its "." whatever the user's locale.
if ! grep -qix 'de_DE.utf8' <<<"$(locale -a 2>/dev/null)"; then
  echo "Generating the de_DE.UTF-8 locale"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
