#!/usr/bin/env bash
# The audio effects over ten minutes of 44.1 kHz 16-bit stereo: effect_bench (a whole process:
# open the WAV, apply the effect to all of it through the effect host, save a new WAV) side by
# side with SoX doing the same work (`sox -D`, no dither), or with `dd bs=1M` copying the same
# bytes where SoX has no equal. Prints the best of several wall-clock times of each side, the
# throughput ratio (theirs / ours) against its target, and our peak memory (maxrss), which the
# work buffer and the delay line bound: the last lines repeat three effects on one minute.
#   bash bench/effects/run.sh [BUILD_DIR] [MINUTES]   (defaults: build, 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
minutes=${2:-10}
bench=$build/bench/effect_bench
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build)" >&2; exit 1; }
for tool in sox dd /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup-debian.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=${RUNS:-5}

# The best of $runs wall-clock times (seconds) and the largest maxrss (KB) of a command whose
# output file ($1) is removed before every run, so that no run pays for truncating the last one's.
measure() {
  local out=$1 best="" rss=0 t m
  shift
  for _ in $(seq "$runs"); do
    rm -f "$out"
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    read -r t m <"$work/time"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$t; fi
    [ "$m" -gt "$rss" ] && rss=$m
  done
  echo "$best $rss"
}

make_input() {
  sox -D -n -r 44100 -c 2 -b 16 -e signed-integer "$2" synth "$(($1 * 60))" sine 200-3000 sine 3500-300 vol 0.7
}

in=$work/in.wav
make_input "$minutes" "$in"
seconds=$((minutes * 60))

# effect, its SoX equal ("" for dd), the target ratio
cases=(
  "fadeout|fade t 0 $seconds $seconds|2"
  "fadein|fade t $seconds|2"
  "gain|vol 0.5|2"
  "invert|vol -1|2"
  "dcshift|dcshift 0.1|2"
  "normalize|norm|2"
  "silence|pad 10|2"
  "swap|remix 2 1|2"
  "reverb||0.25"
  "delay||0.25"
  "gate||0.25"
  "crossfade||0.25"
  "mixloop||0.25"
  "pastemix||0.25"
  "clear||0.25"
)

printf "%-10s %-22s %9s %9s %7s %7s %6s %12s\n" effect against "ours (s)" "them (s)" ratio target "" "ours maxrss"
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r name sox target <<<"$c"
  read -r ours rss < <(measure "$work/ours.wav" "$bench" "$name" "$in" "$work/ours.wav")
  if [ -n "$sox" ]; then
    against="sox $sox"
    read -r theirs _ < <(measure "$work/theirs.wav" sox -D "$in" "$work/theirs.wav" $sox)
  else
    against="dd bs=1M"
    read -r theirs _ < <(measure "$work/theirs.wav" dd if="$in" of="$work/theirs.wav" bs=1M)
  fi
  ratio=$(awk -v a="$theirs" -v b="$ours" 'BEGIN{printf "%.2f", a / (b > 0 ? b : 0.001)}')
  verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN{print (r >= t) ? "ok" : "SLOW"}')
  [ "$verdict" = ok ] || status=1
  printf "%-10s %-22s %9s %9s %6sx %6sx %6s %9s KB\n" "$name" "${against:0:22}" "$ours" "$theirs" "$ratio" "$target" \
    "$verdict" "$rss"
done

# Memory does not grow with the file: the same effects over one minute.
short=$work/short.wav
make_input 1 "$short"
for name in gain reverb mixloop; do
  read -r ours rss < <(measure "$work/ours.wav" "$bench" "$name" "$short" "$work/ours.wav")
  printf "%-10s %-22s %9s %9s %7s %7s %6s %9s KB\n" "$name" "(one minute)" "$ours" "" "" "" "" "$rss"
done
exit $status
