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

# The build leaves the whole game tree in build/gamedata (data/ and what the data builder writes): the
# game runs in it. With a screen (an X display) it opens its window; without one it runs headless on
# SDL's dummy drivers and the recording device, and, unless told otherwise, for a fixed number of frames
# of a fixed length, so that it ends by itself. Every argument goes to the game (see the README).
# Its log is in the user folder: $APPDATA/Glimmerdale/LOG/Log.txt ($XDG_DATA_HOME or ~/.local/share
# when APPDATA is not set).
args=("$@")
if [ -z "${DISPLAY:-}" ]; then
  echo "No screen (DISPLAY is not set): the game runs headless, drawing nothing, on SDL's dummy drivers"
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  if [ "${#args[@]}" -eq 0 ]; then
    args=(--frames 300 --frame-time 16.667)
  fi
fi
status=0
(cd build/gamedata && ../bin/vorngame "${args[@]}") || status=$?
log="${APPDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}/Glimmerdale/LOG/Log.txt"
echo "vorngame ended with status $status; its log: $log"
exit "$status"
