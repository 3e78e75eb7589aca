// Test helpers for WAVEPEN: the module loaded as the engine loads it, and an in-memory PCM stream
// whose format and samples a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "drawing/waveform/wavepen.h"
#include "tests/drawing/loaded_module.h"
#include "tests/platform/vfw/memory_canvas.h"

namespace wavepen::test {

using kv::test::MemoryCanvas;

// Pen colours as the canvas shows them (0x00RRGGBB).
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kRed = 0xFF0000;

// WAVEPEN.DLL from the program directory, with INIT called; QUIT is called at the end.
class WavePen {
 public:
  WavePen() {
    if (!ok()) return;
    EXPECT_EQ(init(), DRAWERR_OK);
  }
  ~WavePen() {
    if (ok()) quit();
  }
  WavePen(const WavePen&) = delete;
  WavePen& operator=(const WavePen&) = delete;
  bool ok() const { return module_.loaded() && init && quit && getCaps && draw && quickDraw; }

  DRAWERR Draw(bool quick, HDC hdc, RECT rc, PAVISTREAM s, LONG start, LONG count, BOOL left = TRUE, BOOL right = TRUE,
               BOOL merge = FALSE) {
    return (quick ? quickDraw : draw)(hdc, &rc, s, start, count, left, right, merge);
  }

 private:
  drawtest::LoadedModule module_{"WAVEPEN.DLL"};

 public:
  LPFNWAVEPENINIT init = module_.Entry<LPFNWAVEPENINIT>(WAVEPEN_INIT);
  LPFNWAVEPENQUIT quit = module_.Entry<LPFNWAVEPENQUIT>(WAVEPEN_QUIT);
  LPFNWAVEPENGETCAPS getCaps = module_.Entry<LPFNWAVEPENGETCAPS>(WAVEPEN_GETCAPS);
  LPFNWAVEPENDRAW draw = module_.Entry<LPFNWAVEPENDRAW>(WAVEPEN_DRAW);
  LPFNWAVEPENDRAW quickDraw = module_.Entry<LPFNWAVEPENDRAW>(WAVEPEN_QUICKDRAW);
};

// A PCM stream in memory. Samples come from a function of (frame, channel): 0..255 for 8 bits,
// -32768..32767 for 16 bits. Reads write whole blocks of nBlockAlign bytes, as many as asked for,
// trusting the format as a simple handler would; the test checks what the caller asked for.
class FakePcmStream : public IAVIStream {
 public:
  using SampleFn = std::function<int(int64_t frame, int channel)>;

  FakePcmStream(int channels, int bits, LONG length, SampleFn sample)
      : FakePcmStream(WAVE_FORMAT_PCM, channels, bits, channels * ((bits + 7) / 8), length, std::move(sample)) {}
  FakePcmStream(int tag, int channels, int bits, int blockAlign, LONG length, SampleFn sample)
      : length_(length), sample_(std::move(sample)) {
    format_.wf.wFormatTag = static_cast<WORD>(tag);
    format_.wf.nChannels = static_cast<WORD>(channels);
    format_.wf.nSamplesPerSec = 8000;
    format_.wf.nBlockAlign = static_cast<WORD>(blockAlign);
    format_.wf.nAvgBytesPerSec = 8000u * static_cast<DWORD>(blockAlign);
    format_.wBitsPerSample = static_cast<WORD>(bits);
  }

  int formatReads = 0;
  int reads = 0;
  LONG largestBufferSize = 0;     // cbBuffer asked for
  int64_t largestBytesAsked = 0;  // frames asked for times nBlockAlign

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (riid == IID_IUnknown || riid == IID_IAVIStream) {
      *ppv = static_cast<IAVIStream*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP Create(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG size) override {
    AVISTREAMINFO si{};
    si.fccType = streamtypeAUDIO;
    si.dwScale = format_.wf.nBlockAlign;
    si.dwRate = format_.wf.nAvgBytesPerSec;
    si.dwLength = static_cast<DWORD>(length_);
    si.dwSampleSize = format_.wf.nBlockAlign;
    kv::avi::CopyStreamInfo(psi, si, size);
    return AVIERR_OK;
  }
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG) override { return lPos; }
  STDMETHODIMP ReadFormat(LONG, LPVOID lpFormat, LONG* lpcbFormat) override {
    ++formatReads;
    if (!lpFormat) {
      *lpcbFormat = sizeof format_;
      return AVIERR_OK;
    }
    *lpcbFormat = std::min<LONG>(*lpcbFormat, sizeof format_);
    std::memcpy(lpFormat, &format_, static_cast<size_t>(*lpcbFormat));
    return AVIERR_OK;
  }
  STDMETHODIMP SetFormat(LONG, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Read(LONG start, LONG samples, LPVOID buffer, LONG cbBuffer, LONG* plBytes, LONG* plSamples) override {
    ++reads;
    const int align = format_.wf.nBlockAlign;
    largestBufferSize = std::max(largestBufferSize, cbBuffer);
    largestBytesAsked = std::max<int64_t>(largestBytesAsked, int64_t{samples} * align);
    if (start < 0 || !buffer) return AVIERR_BADPARAM;
    const int bytes = (format_.wBitsPerSample + 7) / 8;
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t total = int64_t{samples} * align;
    for (LONG i = 0; i < samples && start + i < length_; ++i)
      for (int ch = 0; ch < format_.wf.nChannels; ++ch) {
        const int64_t at = int64_t{i} * align + ch * bytes;
        if (at + bytes > total) continue;
        const int v = sample_(start + i, ch);
        out[at] = static_cast<uint8_t>(v);
        if (bytes == 2) out[at + 1] = static_cast<uint8_t>(v >> 8);
      }
    if (plBytes) *plBytes = static_cast<LONG>(total);
    if (plSamples) *plSamples = samples;
    return AVIERR_OK;
  }
  STDMETHODIMP Write(LONG, LONG, LPVOID, LONG, DWORD, LONG*, LONG*) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG*) override { return AVIERR_NODATA; }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }

 private:
  PCMWAVEFORMAT format_{};
  LONG length_;
  SampleFn sample_;
};

// The rows of a column that show a colour, as "first-last" runs joined by commas ("" for none).
inline std::string Runs(const MemoryCanvas& c, int x, uint32_t rgb) {
  std::string out;
  std::vector<int> rows = c.RowsOf(x, rgb);
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (!out.empty()) out += ",";
    out += std::to_string(rows[i]) + (j > i ? "-" + std::to_string(rows[j]) : "");
    i = j + 1;
  }
  return out;
}

}  // namespace wavepen::test
