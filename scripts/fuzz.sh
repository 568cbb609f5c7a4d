#!/usr/bin/env bash
# Fuzzes every reader of outside data: builds the fuzz targets with clang and libFuzzer in build-fuzz/,
# then runs each target for SECONDS, VORN_FUZZ_JOBS targets at a time (default: one per processor), and
# reports per target its executions, coverage (edges and features) and findings.
#
# A target starts from its seeds, its regression inputs and the corpus earlier runs grew
# (build-fuzz/fuzz/work/<target>/, kept). A finding (crash, leak, timeout, allocation past 512 MiB) is saved
# in build-fuzz/fuzz/findings/<target>/ and the target starts again for the time left; the logs are in
# build-fuzz/fuzz/logs/<target>/. Exits with 1 when anything was found.
set -euo pipefail

usage="usage: scripts/fuzz.sh SECONDS"
seconds="${1:?$usage}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "$usage" >&2
  exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

# Debian's clang; libFuzzer itself is in its compiler run-time package.
ode_root="$(bash scripts/setup.sh clang libclang-rt-14-dev)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vorn/ccache}"
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true
# The normal configuration plus the fuzzers, of which only the fuzzers and their seeds are built.
cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DVORN_ODE_ROOT="$ode_root" -DVORN_FUZZ=ON
cmake --build build-fuzz -j "$(nproc)" --target fuzz

bin="$here/build-fuzz/bin"
out="$here/build-fuzz/fuzz"
targets=()
for program in "$bin"/fuzz_*; do
  name="${program##*/fuzz_}"
  if [ "$name" != seeds ]; then targets+=("$name"); fi
done

findings_of() {
  find "$out/findings/$1" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) |
    sort
}

# Runs one target until its time is up, starting it again after each finding.
fuzz_target() {
  local target="$1"
  local work="$out/work/$target" findings="$out/findings/$target" logs="$out/logs/$target"
  local scratch="$out/tmp/$target"
  rm -rf "$findings" "$logs" "$scratch"
  mkdir -p "$work" "$findings" "$logs" "$scratch"
  local end=$(($(date +%s) + seconds)) run=0 left found
  while left=$((end - $(date +%s))) && ((left > 0)); do
    run=$((run + 1))
    found="$(findings_of "$target" | wc -l)"
    # The targets' scratch folders go to TMPDIR: a crash leaves them behind, here.
    if TMPDIR="$scratch" "$bin/fuzz_$target" -max_total_time="$left" -timeout=10 -malloc_limit_mb=512 \
      -print_final_stats=1 -artifact_prefix="$findings/" \
      "$work" "$out/corpus/$target" "fuzz/regressions/$target" >"$logs/run$run.log" 2>&1; then
      break
    fi
    # A failure that saved nothing new (a crash at start-up on an input already saved) would repeat.
    if (($(findings_of "$target" | wc -l) == found)); then break; fi
  done
}

parallel="${VORN_FUZZ_JOBS:-$(nproc)}"
echo "fuzz.sh: ${#targets[@]} targets, ${seconds} s each, ${parallel} at a time" >&2
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  fuzz_target "$target" &
done
wait

status=0
printf '%-16s %5s %12s %8s %9s %9s %7s %9s\n' target runs executions exec/s coverage features corpus findings
for target in "${targets[@]}"; do
  logs="$out/logs/$target"
  runs="$(find "$logs" -name 'run*.log' | wc -l)"
  executions="$(cat "$logs"/run*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }')"
  last="$(ls -v "$logs"/run*.log | tail -n 1)"
  # The last status line: "#N ... cov: EDGES ft: FEATURES corp: UNITS/SIZE ...".
  status_line="$(grep -E 'cov: [0-9]+ ft: [0-9]+' "$last" | tail -n 1 || true)"
  coverage="$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$status_line")"
  features="$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$status_line")"
  corpus="$(sed -n 's/.*corp: \([0-9]*\).*/\1/p' <<<"$status_line")"
  found="$(findings_of "$target" | wc -l)"
  printf '%-16s %5s %12s %8s %9s %9s %7s %9s\n' "$target" "$runs" "$executions" "$((executions / seconds))" \
    "${coverage:--}" "${features:--}" "${corpus:--}" "$found"
  if ((found > 0)); then status=1; fi
done

for target in "${targets[@]}"; do
  if [ -z "$(findings_of "$target")" ]; then continue; fi
  echo
  echo "$target: findings in build-fuzz/fuzz/findings/$target/, logs in build-fuzz/fuzz/logs/$target/"
  # Each kind of finding once, with how often it came.
  grep -h -E '^SUMMARY: ' "$out/logs/$target"/run*.log | sort | uniq -c | sort -rn || true
done
exit "$status"
