#!/usr/bin/env bash
# Saving an unedited 200 MB uncompressed clip, beside dd and ffmpeg's stream copy, and random edits
# on editable streams. Usage: bench/avifile/run.sh [build folder]
set -euo pipefail
build=${1:-build}
bin="$build/bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 640 x 480 x 24 bits at 30 frames a second with 44.1 kHz stereo audio: about 200 MB.
ffmpeg -v error -f lavfi -i testsrc=size=640x480:rate=30 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -t 7.2 -ac 2 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "$work/in.avi"
echo "input: $(du -m "$work/in.avi" | cut -f1) MB"

# The best of three runs of a whole process, each writing a fresh output; in seconds.
best() {
  local best=0
  for _ in 1 2 3; do
    rm -f "$work/out.avi"
    local t0 t1
    t0=$(date +%s%N)
    "$@" > "$work/last.txt" 2>&1
    t1=$(date +%s%N)
    if [ "$best" -eq 0 ] || [ $((t1 - t0)) -lt "$best" ]; then best=$((t1 - t0)); fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

dd_time=$(best dd if="$work/in.avi" of="$work/out.avi" bs=1M)
ff_time=$(best ffmpeg -v error -y -i "$work/in.avi" -c copy "$work/out.avi")
our_time=$(best "$bin/avifile_save_bench" "$work/in.avi" "$work/out.avi")
echo "our save: $(cat "$work/last.txt")"
echo "frames: $(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$work/out.avi")" \
  "(input $(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$work/in.avi"))"
awk -v dd="$dd_time" -v ff="$ff_time" -v ours="$our_time" 'BEGIN {
  printf "dd %.3f s, ffmpeg -c copy %.3f s, ours %.3f s\n", dd, ff, ours
  printf "speed against dd: %.0f%% (target at least 60%%); against ffmpeg: %.2fx (target above 1)\n", 100 * dd / ours, ff / ours
}'

"$bin/avifile_edit_bench" "$work"
