#!/usr/bin/env bash
# Runs every libFuzzer target of a sanitizer build for a bounded time on the seeds its tests wrote.
set -euo pipefail
build=${1:-build-asan}
seconds=${FUZZ_SECONDS:-30}
status=0
shopt -s nullglob
for fuzzer in "$build"/fuzz/fuzz_*; do
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  seeds="$build/fuzz-seeds/$name"
  mkdir -p "$seeds"
  corpus=$(mktemp -d)
  echo "fuzz $name: ${seconds}s on $(ls "$seeds" | wc -l) seeds"
  if ! "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
      -artifact_prefix="$build/fuzz/$name-" "$corpus" "$seeds" > "$build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name FAILED"; tail -40 "$build/fuzz/$name.log"; status=1
  fi
  rm -rf "$corpus"
done
exit $status
