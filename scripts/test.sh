#!/usr/bin/env bash
# Sets the machine up, checks the formatting, builds everything and runs every test: first the normal
# build, then a build without tests (the benchmarks alone), then the sanitizer
# build. Build folders: build/, build-notests/ and build-sanitize/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

ode_root="$(bash scripts/setup.sh)"
# Every source is formatted as .clang-format says.
bash scripts/check-format.sh
jobs="$(nproc)"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vorn/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Clones in other folders share the cache.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true

# GL tests draw into a real window: give them a virtual screen when there is none. Xvfb picks a free
# display itself and writes its number once it takes clients.
xvfb_pid=""
xvfb_fifo=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_fifo" ]; then rm -f "$xvfb_fifo"; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  xvfb_fifo="$(mktemp -u)"
  mkfifo "$xvfb_fifo"
  # -noreset: a server that resets as its last client leaves turns away the next test's window meanwhile.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$xvfb_fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  display_number=""
  read -r display_number <"$xvfb_fifo" || true
  if [ -z "$display_number" ]; then
    echo "test.sh: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$display_number"
fi
# The screen is promised: a GL test that finds none fails instead of skipping.
export VORN_REQUIRE_SCREEN=1

build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DVORN_ODE_ROOT="$ode_root" "$@"
  cmake --build "$dir" -j "$jobs"
}

build build
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
# Without the tests, the libraries and the benchmarks build without GoogleTest.
build build-notests -DVORN_BUILD_TESTS=OFF
build build-sanitize -DVORN_SANITIZE=ON -DVORN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600
