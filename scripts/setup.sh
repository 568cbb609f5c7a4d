#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine and
# builds the patched physics engine once. Safe to run again: it skips what is there.
# Package names given as arguments are installed too (the fuzz build's clang).
# Prints the physics engine's folder as its last line.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config ccache git clang-format lld
  dpkg-dev xz-utils patch ca-certificates
  liblua5.1-0-dev libtolua++5.1-dev libtinyxml-dev libphysfs-dev
  libsdl1.2-dev libsdl-mixer1.2-dev libpng-dev libjpeg-dev zlib1g-dev
  libgl-dev libgl1-mesa-dri libx11-dev xvfb xauth xdotool
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

bash "$here/third_party/ode/build-ode.sh" | tail -n 1
