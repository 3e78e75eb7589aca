#!/usr/bin/env bash
# The negative filter over all 900 frames of a 320 x 240 bgr24 clip: plugin_bench (a whole
# process: engine start, plug-in list, open, filter, save flushed) beside `ffmpeg -vf negate`
# writing the same kind of file (rawvideo bgr24 AVI), with and without flushing it as our save
# does. Prints the best wall-clock time of each, the ratio (theirs / ours) and the target.
#   bash bench/plugins/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bench/plugin_bench
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build)" >&2; exit 1; }
for tool in ffmpeg sync; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup-debian.sh)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=${RUNS:-5}

ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=30 -frames:v 900 -c:v rawvideo -pix_fmt bgr24 "$work/in.avi"

# The best of $runs wall-clock times (seconds) of a command; its output ($1) is removed first.
measure() {
  local out=$1 best="" t0 t1 t
  shift
  for _ in $(seq "$runs"); do
    rm -f "$out"
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.3f", b - a}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$t; fi
  done
  echo "$best"
}

ffmpeg_negate() { ffmpeg -v error -y -i "$work/in.avi" -vf negate -c:v rawvideo -pix_fmt bgr24 "$1"; }
ffmpeg_negate_flushed() { ffmpeg_negate "$1" && sync "$1"; }

ours=$(measure "$work/ours.avi" "$bench" "$work/in.avi" "$work/ours.avi")
flushed=$(measure "$work/theirs.avi" ffmpeg_negate_flushed "$work/theirs.avi")
plain=$(measure "$work/theirs.avi" ffmpeg_negate "$work/theirs.avi")

# Both sides' pixels must agree, or the times compare different work.
"$bench" "$work/in.avi" "$work/ours.avi"
ffmpeg_negate "$work/theirs.avi"
a=$(ffmpeg -v error -i "$work/ours.avi" -f rawvideo -pix_fmt bgr24 - | md5sum)
b=$(ffmpeg -v error -i "$work/theirs.avi" -f rawvideo -pix_fmt bgr24 - | md5sum)
[ "$a" = "$b" ] && same="identical" || same="DIFFERENT"
echo "900 frames 320x240 bgr24; decoded outputs $same"

printf "%-44s %9s %7s %7s %6s\n" process seconds ratio target ""
printf "%-44s %9s\n" "plugin_bench (negative, save flushed)" "$ours"
status=0
for row in "ffmpeg -vf negate, then sync of its output|$flushed" "ffmpeg -vf negate (not flushed)|$plain"; do
  IFS='|' read -r name t <<<"$row"
  ratio=$(awk -v a="$t" -v b="$ours" 'BEGIN{printf "%.2f", a / (b > 0 ? b : 0.001)}')
  verdict=$(awk -v r="$ratio" 'BEGIN{print (r >= 1) ? "ok" : "SLOW"}')
  [ "$verdict" = ok ] || status=1
  printf "%-44s %9s %6sx %6sx %6s\n" "$name" "$t" "$ratio" 1.00 "$verdict"
done
[ "$same" = identical ] || status=1
exit $status
