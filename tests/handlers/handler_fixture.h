// Fixtures for the handler tests: files opened through AVIFile (the registry finds the handler
// modules of the program directory), frames read back as RGB pictures, FFmpeg's decoding of the
// same files, and a memory stream for marshaling.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/avifile/avifile.h"
#include "platform/com/marshal.h"
#include "platform/testsupport/profile_seam.h"
#include "tests/platform/imaging/image_fixture.h"

namespace handlertest {

using kv::test::Capture;
using kv::test::Quote;
using kv::test::Shell;
using kv::test::TempDir;

// Every test program of the handlers runs with AVIFile started and its own empty Windows
// directory (WIN.INI), so that no setting of the machine's user changes what a test sees.
class HandlerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    windows_ = std::make_unique<kv::test::ScopedWindowsDirectory>(dir_.path().string());
    AVIFileInit();
  }
  void TearDown() override {
    AVIFileExit();
    windows_.reset();
  }

 private:
  TempDir dir_;
  std::unique_ptr<kv::test::ScopedWindowsDirectory> windows_;
};

// Frames in RGB order, top row first, each width x height x 3 bytes, all of them in one string
// (the layout of FFmpeg's rawvideo rgb24 output).
struct Video {
  LONG width = 0;
  LONG height = 0;
  LONG frames = 0;
  std::string rgb;
  std::string Frame(LONG i) const {
    size_t n = static_cast<size_t>(width) * height * 3;
    return rgb.substr(static_cast<size_t>(i) * n, n);
  }
};

// The stream's frames through AVIStreamGetFrame at 24 bits; stops at the first frame that fails.
inline Video ReadVideo(PAVISTREAM stream) {
  Video v;
  PGETFRAME frames = AVIStreamGetFrameOpen(stream, reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT));
  if (!frames) return v;
  const LONG end = AVIStreamStart(stream) + AVIStreamLength(stream);
  for (LONG i = AVIStreamStart(stream); i < end; ++i) {
    auto* bih = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, i));
    if (!bih || bih->biBitCount != 24) break;
    v.width = bih->biWidth;
    v.height = std::abs(bih->biHeight);
    const auto* bits = reinterpret_cast<const uint8_t*>(bih) + bih->biSize + bih->biClrUsed * 4;
    const size_t stride = (static_cast<size_t>(v.width) * 3 + 3) & ~size_t{3};
    for (LONG y = 0; y < v.height; ++y) {
      const uint8_t* row = bits + stride * static_cast<size_t>(bih->biHeight > 0 ? v.height - 1 - y : y);
      for (LONG x = 0; x < v.width; ++x) v.rgb.append({char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])});
    }
    ++v.frames;
  }
  AVIStreamGetFrameClose(frames);
  return v;
}

// The video of a file opened through AVIFile; frames 0 when it does not open.
inline Video ReadVideoFile(const std::string& path, HRESULT* result = nullptr) {
  PAVIFILE file = nullptr;
  HRESULT hr = AVIFileOpen(&file, path.c_str(), OF_READ, nullptr);
  if (result) *result = hr;
  if (FAILED(hr)) return {};
  PAVISTREAM stream = nullptr;
  Video v;
  if (SUCCEEDED(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0))) {
    v = ReadVideo(stream);
    AVIStreamRelease(stream);
  }
  AVIFileRelease(file);
  return v;
}

// FFmpeg's frames of its input arguments as rgb24 (every frame passed through).
inline std::string PeerRgb(const std::string& input) {
  return Capture("ffmpeg -v error " + input + " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

// FFmpeg's per-frame MD5s (rgb24) of its input: one hash per line.
inline std::vector<std::string> PeerMd5(const std::string& input) {
  std::string out =
      Capture("ffmpeg -v error " + input + " -fps_mode passthrough -pix_fmt rgb24 -f framemd5 - 2>/dev/null");
  std::vector<std::string> hashes;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t comma = line.find_last_of(',');
    if (comma != std::string::npos) hashes.push_back(line.substr(line.find_first_not_of(' ', comma + 1)));
  }
  return hashes;
}

// A source clip made by FFmpeg: uncompressed 24-bit AVI frames of its test pattern.
inline std::string MakeSourceAvi(const TempDir& dir, const std::string& name, int w, int h, int frames,
                                 const char* pattern = "testsrc") {
  std::string path = dir / name;
  Shell("ffmpeg -v error -f lavfi -i " + std::string(pattern) + "=size=" + std::to_string(w) + "x" + std::to_string(h) +
        ":rate=15 -frames:v " + std::to_string(frames) + " -c:v rawvideo -pix_fmt bgr24 -y " + Quote(path));
  return path;
}

// Saves the video stream of `source` (any AVIFile file) into `target` through AVISave, writing
// uncompressed frames.
inline HRESULT SaveVideo(const std::string& source, const std::string& target) {
  PAVIFILE file = nullptr;
  HRESULT hr = AVIFileOpen(&file, source.c_str(), OF_READ, nullptr);
  if (FAILED(hr)) return hr;
  PAVISTREAM stream = nullptr;
  hr = AVIFileGetStream(file, &stream, streamtypeVIDEO, 0);
  if (SUCCEEDED(hr)) {
    AVICOMPRESSOPTIONS options{};
    options.fccType = streamtypeVIDEO;
    options.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    hr = AVISave(target.c_str(), nullptr, nullptr, 1, stream, &options);
    AVIStreamRelease(stream);
  }
  AVIFileRelease(file);
  return hr;
}

// A growable memory stream.
class MemoryStream final : public IStream {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (riid == IID_IUnknown || riid == IID_IStream) {
      *ppv = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // lives on the test's stack
  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    size_t n = std::min<size_t>(cb, bytes.size() - std::min(pos, bytes.size()));
    if (n) std::memcpy(pv, bytes.data() + pos, n);
    pos += n;
    if (pcbRead) *pcbRead = static_cast<ULONG>(n);
    return S_OK;
  }
  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (bytes.size() < pos + cb) bytes.resize(pos + cb);
    std::memcpy(bytes.data() + pos, pv, cb);
    pos += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }
  STDMETHODIMP Seek(int64_t move, DWORD origin, uint64_t* newPos) override {
    int64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? int64_t(pos) : int64_t(bytes.size());
    if (base + move < 0) return E_INVALIDARG;
    pos = static_cast<size_t>(base + move);
    if (newPos) *newPos = pos;
    return S_OK;
  }
  void Rewind() { pos = 0; }

  std::vector<uint8_t> bytes;
  size_t pos = 0;

 private:
  ULONG refs_ = 1;
};

}  // namespace handlertest
