/*
 * Runs ffmpeg and ffprobe as an independent judge of the library's output, and reads streams,
 * formats and files whole so that tests can compare them byte by byte. Decoded pictures from both
 * sides are brought to one layout: 24-bit rows from the top down, without padding. Most helpers
 * record a failure through EXPECT and carry on, so a caller may get empty or partial data back
 * along with a failed test.
 */
#include "tests/platform/avifile/peer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kv::avitest {

Bytes Capture(const std::string& command) {
  std::string out;
  EXPECT_TRUE(kv::peer::RunShell(command, &out)) << command;
  return Bytes(out.begin(), out.end());
}

bool Shell(const std::string& command) {
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  return status == 0;
}

// A file that cannot be opened gives empty data and records no failure.
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Nine frames at 15 a second give 8.5 / 15, about 0.567 seconds: past the start of the last frame
// at 0.533 and short of a tenth at 0.6.
std::string VideoSource(int width, int height, int rate, int frames) {
  // The duration ends half a frame after the last one, so that rounding never drops or adds one.
  return "-f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
         ":rate=" + std::to_string(rate) + ":duration=" + std::to_string((frames - 0.5) / rate);
}

std::string AudioSource(int sampleRate, double seconds) {
  return "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
         ":duration=" + std::to_string(seconds);
}

Bytes FfmpegFrames(const std::string& file) {
  return Capture("ffmpeg -v error -i " + Quote(file) + " -map 0:v:0 -f rawvideo -pix_fmt bgr24 -");
}

Bytes FfmpegSamples(const std::string& file, const std::string& format) {
  return Capture("ffmpeg -v error -i " + Quote(file) + " -map 0:a:0 -f " + format + " -");
}

std::string Probe(const std::string& file, const std::string& stream, const std::string& field) {
  Bytes out = Capture("ffprobe -v error -count_frames -select_streams " + stream + ":0 -show_entries stream=" + field +
                      " -of default=noprint_wrappers=1:nokey=1 " + Quote(file));
  std::string s(out.begin(), out.end());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

Bytes DibToTopDown(const void* packedDib) {
  auto* bih = static_cast<const BITMAPINFOHEADER*>(packedDib);
  EXPECT_EQ(bih->biBitCount, 24);
  EXPECT_GT(bih->biHeight, 0);
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(bih) + bih->biSize + bih->biClrUsed * sizeof(RGBQUAD);
  // A row in memory is padded to four bytes: 5 pixels use 15 bytes but lie 16 apart. Only the 15
  // are copied.
  const size_t row = static_cast<size_t>(bih->biWidth) * 3, stride = WIDTHBYTES(bih->biWidth * 24);
  Bytes out;
  // A positive height means that the bottom row is stored first, so the rows are taken from the
  // last to the first.
  for (LONG y = bih->biHeight - 1; y >= 0; --y) {
    const uint8_t* r = bits + static_cast<size_t>(y) * stride;
    out.insert(out.end(), r, r + row);
  }
  return out;
}

void Seed(const std::string& fuzzer, const std::string& name, const Bytes& data) {
  std::string dir = std::string(KV_FUZZ_SEED_DIR) + "/" + fuzzer;
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/" + name, data);
}

Bytes ReadAll(PAVISTREAM s) {
  Bytes out;
  AVISTREAMINFO si = InfoOf(s);
  for (LONG pos = static_cast<LONG>(si.dwStart); pos < static_cast<LONG>(si.dwStart + si.dwLength);) {
    LONG bytes = 0, samples = 0;
    // Asks for the size of the next convenient read without a buffer, then reads exactly that many
    // samples. An empty frame gives 0 bytes but still counts as a sample, so the loop moves on.
    EXPECT_EQ(AVIStreamRead(s, pos, AVISTREAMREAD_CONVENIENT, nullptr, 0, &bytes, &samples), AVIERR_OK);
    Bytes buf(static_cast<size_t>(bytes));
    EXPECT_EQ(AVIStreamRead(s, pos, samples, buf.data(), bytes, &bytes, &samples), AVIERR_OK);
    // Without this a stream that returns no samples would keep the loop running forever.
    if (samples <= 0) {
      ADD_FAILURE() << "no progress at " << pos;
      break;
    }
    out.insert(out.end(), buf.begin(), buf.begin() + bytes);
    pos += samples;
  }
  return out;
}

AVISTREAMINFO InfoOf(PAVISTREAM s) {
  AVISTREAMINFO si{};
  EXPECT_EQ(AVIStreamInfo(s, &si, sizeof si), AVIERR_OK);
  return si;
}

Bytes FormatOf(PAVISTREAM s, LONG pos) {
  LONG cb = 0;
  // The first call, without a buffer, only fetches the size for the second.
  EXPECT_EQ(AVIStreamReadFormat(s, pos, nullptr, &cb), AVIERR_OK);
  Bytes f(static_cast<size_t>(cb));
  EXPECT_EQ(AVIStreamReadFormat(s, pos, f.data(), &cb), AVIERR_OK);
  return f;
}

}  // namespace kv::avitest
