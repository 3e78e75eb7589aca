#!/usr/bin/env bash
# Saving a 200 MB clip after ten cuts through the clip engine, beside dd copying the same bytes;
# the wall time and peak memory of each whole process. Usage: bench/saving/run.sh [build folder]
set -euo pipefail
build=${1:-build}
bin="$build/bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 640 x 480 x 24 bits at 30 frames a second with 44.1 kHz stereo audio: about 200 MB.
ffmpeg -v error -f lavfi -i testsrc=size=640x480:rate=30 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -t 7.2 -ac 2 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "$work/in.avi"

# The best time of five runs of a whole process (each writing a fresh output), with its peak memory.
best() {
  local out=$1
  shift
  local best="" line
  for _ in 1 2 3 4 5; do
    rm -f "$out"
    line=$("$bin/saving_measure" "$@")
    if [ -z "$best" ] || awk -v a="${line% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
  done
  echo "$best"
}

ours=$(best "$work/saved.avi" "$bin/saving_bench" "$work/in.avi" "$work/saved.avi")
"$bin/saving_bench" "$work/in.avi" "$work/saved.avi"
bytes=$(stat -c %s "$work/saved.avi")
dd_plain=$(best "$work/copy.avi" dd if="$work/saved.avi" of="$work/copy.avi" bs=1M status=none)
dd_sync=$(best "$work/copy.avi" dd if="$work/saved.avi" of="$work/copy.avi" bs=1M conv=fsync status=none)

echo "input $(stat -c %s "$work/in.avi") bytes; saved $bytes bytes," \
  "$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$work/saved.avi") frames" \
  "(input $(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$work/in.avi"))"
awk -v bytes="$bytes" -v ours="$ours" -v plain="$dd_plain" -v sync="$dd_sync" 'BEGIN {
  split(ours, o, " "); split(plain, p, " "); split(sync, s, " ")
  printf "%-36s %9s %9s %12s\n", "process", "seconds", "MB/s", "peak MB"
  printf "%-36s %9.3f %9.0f %12.1f\n", "save after ten cuts (flushed)", o[1], bytes / 1e6 / o[1], o[2]
  printf "%-36s %9.3f %9.0f %12.1f\n", "dd bs=1M conv=fsync (same bytes)", s[1], bytes / 1e6 / s[1], s[2]
  printf "%-36s %9.3f %9.0f %12.1f\n", "dd bs=1M (same bytes, not flushed)", p[1], bytes / 1e6 / p[1], p[2]
  printf "throughput against dd conv=fsync: %.0f%%, against plain dd: %.0f%% (target at least 60%%)\n",
    100 * s[1] / o[1], 100 * p[1] / o[1]
  printf "peak memory %.1f MB (target under 64 MB)\n", o[2]
}'
