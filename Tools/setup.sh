#!/usr/bin/env bash
# Installs every Debian package Rackweave needs to build, test and run.
# Idempotent; works as root or through sudo on a fresh Debian 12 machine.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  juce-modules-source juce-tools
  libprotobuf-dev protobuf-compiler
  libopus-dev libflac-dev libogg-dev libvorbis-dev
  libwavpack-dev wavpack flac
  libzita-resampler-dev
  libboost-dev libboost-system-dev
  libsecret-1-dev gnome-keyring dbus dbus-x11 libglib2.0-bin
  fst-dev
  googletest libgtest-dev libgmock-dev
  libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxtst-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libjack-jackd2-dev
  libgl-dev
  xvfb xauth fonts-liberation2 fonts-dejavu-core
  clang libclang-rt-14-dev
  python3
  locales
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
else
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locale tests read and write stored files under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' > /dev/null; then
  echo "setup: generating the de_DE.UTF-8 locale"
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen > /dev/null
  $SUDO locale-gen
fi
