#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and benchmark kroki.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libgeos-dev libboost-dev libdxflib-dev libpugixml-dev libfreetype-dev fonts-dejavu-core
  libcli11-dev libsqlcipher-dev libpolyclipping-dev libgdal-dev libproj-dev libtomlplusplus-dev
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  libkainjow-mustache-dev
  python3-ezdxf python3-shapely python3-pil python3-numpy python3-xlrd gdal-bin python3-gdal poppler-utils
  libreoffice-writer-nogui libreoffice-calc-nogui
  clang libclang-rt-14-dev
  xvfb xauth
  locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests run the pipeline under a Turkish locale too, our users' locale.
if ! locale -a 2>/dev/null | grep -qx 'tr_TR.utf8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
fi
