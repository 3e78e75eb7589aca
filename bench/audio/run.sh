#!/usr/bin/env bash
# Reverse of a whole WAV file (44.1 kHz, 16-bit stereo): our effect host with the Reverse module
# against `sox -D in.wav out.wav reverse`, both as whole processes. Prints the times side by side
# with their ratio, and the peak memory (maxrss) of both at two lengths, which for ours must stay
# the same: it is bounded by the work buffer, not by the file.
#   bash bench/audio/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bench/effect_bench
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build)" >&2; exit 1; }
for tool in sox /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup-debian.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=5

# The best of $runs wall-clock times (seconds) and the largest maxrss (KB) of a command.
measure() {
  local best="" rss=0 t m
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    read -r t m <"$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    [ "$m" -gt "$rss" ] && rss=$m
  done
  echo "$best $rss"
}

printf "%-8s %12s %12s %8s %14s %14s\n" length "ours (s)" "sox (s)" ratio "ours maxrss" "sox maxrss"
for minutes in 1 10; do
  in=$work/in-$minutes.wav
  sox -D -n -r 44100 -c 2 -b 16 -e signed-integer "$in" synth "$((minutes * 60))" sine 200-3000 sine 3500-300
  read -r ours ours_rss < <(measure "$bench" reverse "$in" "$work/ours.wav")
  read -r theirs theirs_rss < <(measure sox -D "$in" "$work/sox.wav" reverse)
  # Equal work: the two results hold the same samples.
  cmp -s <(sox -D "$work/ours.wav" -t raw -) <(sox -D "$work/sox.wav" -t raw -) || { echo "results differ" >&2; exit 1; }
  ratio=$(awk "BEGIN{printf \"%.2f\", $theirs / ($ours > 0 ? $ours : 0.001)}")
  printf "%-8s %12s %12s %7sx %11s KB %11s KB\n" "${minutes} min" "$ours" "$theirs" "$ratio" "$ours_rss" "$theirs_rss"
done
