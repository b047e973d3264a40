#!/usr/bin/env bash
# Installs every Debian package the project needs; skips what is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang mold
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libssl-dev openssl
  libjpeg-dev
  libogg-dev libvorbis-dev libtheora-dev
  libopenal-dev libalut-dev
  libode-dev
  libsdl2-dev libgl-dev libegl-dev libegl1 libegl-mesa0 libglx-mesa0 libgl1-mesa-dri libgbm1
  libpng-dev
  xvfb xauth xdotool
  liblua5.1-0-dev
  libfreetype-dev fonts-dejavu-core
  glslang-tools
  libhidapi-dev
  libv4l-dev
  libpsl-dev publicsuffix
  libexpat1-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
