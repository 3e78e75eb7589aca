#!/usr/bin/env bash
# The drawing libraries' benchmarks, printed as ratios: CONVERTDIB against libswscale and against
# a plain palette search, and WAVEPEN drawing ten minutes of CD-quality stereo against
# "sox FILE -n stat" reading the same file. Usage: bench/drawing/run.sh [build folder]
set -euo pipefail
build=${1:-build}
bin="$build/bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 640 x 480 test picture and a 256-colour palette made for it by ffmpeg.
ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=25:duration=0.04 -f rawvideo -pix_fmt bgr24 "$work/pic.bgr24"
ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=25:duration=0.04 -vf palettegen=stats_mode=full \
  -f rawvideo -pix_fmt rgb24 "$work/pal.rgb24"
"$bin/drawing_convert_bench" "$work/pic.bgr24" "$work/pal.rgb24"

# Ten minutes of 44.1 kHz 16-bit stereo.
sox -D -n -r 44100 -c 2 -b 16 -e signed "$work/ten.wav" synth 600 sine 440 sine 660 vol 0.7
echo "input: $(du -m "$work/ten.wav" | cut -f1) MB"
cat "$work/ten.wav" > /dev/null

# The best of five runs of a whole process, in seconds.
best() {
  local best=0
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s%N)
    "$@" > "$work/last.txt" 2>&1
    t1=$(date +%s%N)
    if [ "$best" -eq 0 ] || [ $((t1 - t0)) -lt "$best" ]; then best=$((t1 - t0)); fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

sox_time=$(best sox "$work/ten.wav" -n stat)
draw_time=$(best "$bin/drawing_wave_bench" "$work/ten.wav" draw)
echo "WAVEPEN $(cat "$work/last.txt")"
quick_time=$(best "$bin/drawing_wave_bench" "$work/ten.wav" quick)
echo "WAVEPEN $(cat "$work/last.txt")"
awk -v sox="$sox_time" -v draw="$draw_time" -v quick="$quick_time" 'BEGIN {
  printf "WAVEPEN 10 min stereo into 1000 columns: DRAW %.3f s, QUICKDRAW %.3f s, sox stat %.3f s\n", draw, quick, sox
  printf "ratio sox/DRAW %.2f (target >= 3), DRAW/QUICKDRAW %.2f (target > 1)\n", sox / draw, draw / quick
}'
