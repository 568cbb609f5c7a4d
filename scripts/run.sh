#!/usr/bin/env bash
# Sets the machine up, builds everything and starts the game on its bundled demo data.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

ode_root="$(bash scripts/setup.sh)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vorn/ccache}"
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DVORN_ODE_ROOT="$ode_root"
cmake --build build -j "$(nproc)"

if [ ! -x build/bin/vorngame ]; then
  echo "The game program (vorngame) is not built yet: the libraries and their tests are built in build/."
  exit 0
fi
exec build/bin/vorngame "$@"
