#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test: first the normal
# build, then the sanitizer build. Build folders: build/ and build-sanitize/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

ode_root="$(bash scripts/setup.sh)"
jobs="$(nproc)"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vorn/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Clones in other folders share the cache.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true

# GL tests draw into a real window: give them a virtual screen when there is none.
xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
fi

build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DVORN_ODE_ROOT="$ode_root" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

build build
build build-sanitize -DVORN_SANITIZE=ON -DVORN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
