#!/usr/bin/env bash
# Runs every libFuzzer target of a sanitizer build for a bounded time on the seeds its tests
# wrote, several at once.
set -euo pipefail
build=${1:-build-asan}
seconds=${FUZZ_SECONDS:-30}
parallel=${FUZZ_PARALLEL:-4}

run_one() {
  local build=$1 seconds=$2 fuzzer=$3
  local name; name=$(basename "$fuzzer"); name=${name#fuzz_}
  local seeds="$build/fuzz-seeds/$name"
  mkdir -p "$seeds"
  local corpus; corpus=$(mktemp -d)
  if "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
      -artifact_prefix="$build/fuzz/$name-" "$corpus" "$seeds" > "$build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name: ${seconds}s on $(ls "$seeds" | wc -l) seeds, clean"
    rm -rf "$corpus"
  else
    echo "fuzz $name FAILED"; tail -40 "$build/fuzz/$name.log"; rm -rf "$corpus"; return 1
  fi
}
export -f run_one

shopt -s nullglob
fuzzers=("$build"/fuzz/fuzz_*)
[ ${#fuzzers[@]} -gt 0 ] || exit 0
printf '%s\n' "${fuzzers[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ "$build" "$seconds" {}
