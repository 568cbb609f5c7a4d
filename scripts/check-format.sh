#!/usr/bin/env bash
# Fails when a C++ source of ours differs from what clang-format makes of it.
# With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then mode=(-i); fi

git ls-files -z -- '*.h' '*.cpp' ':!:third_party/**' | xargs -0 -r clang-format --style=file "${mode[@]}"
