#!/usr/bin/env bash
# The four simple filters over the same hundred 640 x 480 24-bit BMP files: our bench program
# (load, filter through ZUNOT by menu id, save) against ImageMagick's mogrify on one thread doing
# the job a user would pick each filter for. Both are whole processes over the whole folder; the
# best of three runs is kept. Prints files per second side by side and their ratio.
#   bash bench/filters/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bench/filters_bench
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build)" >&2; exit 1; }
for tool in convert mogrify /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup-debian.sh)" >&2; exit 1; }
done
export MAGICK_THREAD_LIMIT=1
files=100
runs=3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/ours" "$work/theirs"

# A hundred different pictures: one plasma, shifted by a different amount in each file.
convert -seed 7 -size 640x480 plasma:fractal -type TrueColor BMP3:"$work/plasma.bmp"
for i in $(seq -w 1 $files); do
  convert "$work/plasma.bmp" -roll "+$((10#$i * 6))+$((10#$i * 4))" -type TrueColor BMP3:"$work/in/img$i.bmp"
done

# The best of $runs wall-clock times (seconds) of a command.
measure() {
  local best="" t
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    read -r t <"$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

rate() { awk "BEGIN{printf \"%.1f\", $files / ($1 > 0 ? $1 : 0.001)}"; }

printf "%-12s %-44s %12s %12s %8s\n" filter "ImageMagick's job" "ours (f/s)" "IM (f/s)" ratio
while IFS='|' read -r menu label options; do
  ours=$(measure "$bench" "$menu" "$work/in" "$work/ours")
  # shellcheck disable=SC2086
  theirs=$(measure mogrify -path "$work/theirs" $options "$work"/in/*.bmp)
  if [ "$menu" = "Negative" ]; then
    # Equal work: the same arithmetic gives the same pixels.
    cmp -s <(convert "$work/ours/img001.bmp" -depth 8 rgb:-) <(convert "$work/theirs/img001.bmp" -depth 8 rgb:-) ||
      { echo "negative: the results differ" >&2; exit 1; }
  fi
  ratio=$(awk "BEGIN{printf \"%.2f\", $theirs / ($ours > 0 ? $ours : 0.001)}")
  printf "%-12s %-44s %12s %12s %7sx\n" "$label" "$options" "$(rate "$ours")" "$(rate "$theirs")" "$ratio"
done <<'JOBS'
Negative|negative|-negate
Sharpen|sharpen|-morphology Convolve 3x3:-0.25,-0.5,-0.25,-0.5,4,-0.5,-0.25,-0.5,-0.25
Average|average|-statistic Mean 3x3
B&&W Dither|dither|-ordered-dither o8x8
JOBS
