// Test helpers: temporary folders, the peer tools (ffmpeg, ffprobe, sox), fixtures and seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/avifile/avifile.h"
#include "platform/testsupport/peer_support.h"

namespace kv::avitest {

using Bytes = std::vector<uint8_t>;

using kv::peer::Quote;
using kv::peer::Ref;
using kv::peer::TempDir;

// Runs a shell command and returns its standard output; the test fails on a nonzero exit.
Bytes Capture(const std::string& command);
bool Shell(const std::string& command);
Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);

// ffmpeg's lavfi sources: a small test picture and a sine tone.
std::string VideoSource(int width, int height, int rate, int frames);
std::string AudioSource(int sampleRate, double seconds);
// ffmpeg's decoding of a file's first video stream to top-down BGR24 frames.
Bytes FfmpegFrames(const std::string& file);
// ffmpeg's decoding of a file's first audio stream to raw samples ("u8", "s16le").
Bytes FfmpegSamples(const std::string& file, const std::string& format);
// One ffprobe field (e.g. "nb_read_frames") of the first stream of a type ("v", "a").
std::string Probe(const std::string& file, const std::string& stream, const std::string& field);

// A packed DIB's pixels as top-down rows without padding (24 bits only).
Bytes DibToTopDown(const void* packedDib);

// Writes a seed for a fuzzer under the seed folder.
void Seed(const std::string& fuzzer, const std::string& name, const Bytes& data);

// Every sample of a stream, read one call at a time.
Bytes ReadAll(PAVISTREAM s);
AVISTREAMINFO InfoOf(PAVISTREAM s);
Bytes FormatOf(PAVISTREAM s, LONG pos = 0);

}  // namespace kv::avitest
