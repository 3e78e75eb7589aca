// Test helpers for the audio stream helpers, the effect modules and the effect host: a private
// folder, SoX as the peer that makes inputs and reads outputs, streams over WAV files, and an
// in-memory stream whose format and failures a test chooses.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/avifile/avifile.h"
#include "platform/kernel/mmtypes.h"
#include "platform/testsupport/peer_support.h"

namespace kv::audiotest {

using Bytes = std::vector<uint8_t>;

using kv::peer::Quote;
using kv::peer::Ref;
using kv::peer::TempDir;

// Runs a command through the shell; its standard output, and whether it exited with 0.
bool Run(const std::string& command, std::string* output = nullptr);
// Runs a command and fails the test when it does not succeed; its standard output.
std::string Must(const std::string& command);

// A WAV file made by SoX: `seconds` of a sweep on the left channel and another on the right.
void MakeWav(const std::string& path, int rate, int channels, int bits, double seconds);
// A WAV file of another encoding ("a-law", "ima-adpcm"), made by SoX.
void MakeEncodedWav(const std::string& path, const std::string& encoding, int rate, int channels, double seconds);
// The sample data of a WAV file as SoX decodes it, in the file's own encoding.
Bytes SoxData(const std::string& path);
// `sox --i` fields: the sample count (frames), channels, rate and bits of a file.
struct SoxInfo {
  long frames = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
};
SoxInfo SoxInfoOf(const std::string& path);
// The levels `sox FILE -n stat` gives (maximum, minimum and RMS amplitude).
struct SoxLevels {
  double maximum = 0, minimum = 0, rms = 0;
};
SoxLevels SoxLevelsOf(const std::string& path);

// The audio stream of a WAV file (NULL when it does not open).
PAVISTREAM OpenWavStream(const std::string& path);
// An editable stream over a WAV file's audio, as the clip engine holds it.
PAVISTREAM OpenEditable(const std::string& path);
// Every byte of a stream, read frame by frame in one call.
Bytes ReadAll(PAVISTREAM s);
LONG LengthOf(PAVISTREAM s);
WAVEFORMATEX FormatOf(PAVISTREAM s);
// Writes a stream's frames into a new WAV file through the layer's WAV handler.
void SaveWav(PAVISTREAM s, const std::string& path);
// A WAVEFORMATEX for PCM.
WAVEFORMATEX Pcm(int rate, int channels, int bits);

// `frames` frames of `frameSize` bytes in a pattern whose neighbouring frames always differ and
// that does not repeat within 251 frames, so that order and seams show.
Bytes Ramp(LONG frames, int frameSize);

// An in-memory stream with a chosen format and data. Reads and format reads fail where told.
class FakeStream final : public IAVIStream {
 public:
  // A copy of the format bytes and the data; the frame size is the format's block alignment.
  FakeStream(Bytes format, Bytes data);
  static FakeStream* Pcm(int rate, int channels, int bits, Bytes data);

  bool failInfo = false;
  bool failReadFormat = false;
  LONG failReadAt = -1;   // a read that touches this frame or later fails
  LONG shortReadAt = -1;  // a read stops before this frame and reports success
  std::atomic<int> reads{0};

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Create(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override;
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override;
  STDMETHODIMP ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) override;
  STDMETHODIMP SetFormat(LONG, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                    LONG* plSamples) override;
  STDMETHODIMP Write(LONG, LONG, LPVOID, LONG, DWORD, LONG*, LONG*) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG*) override { return AVIERR_NODATA; }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }

  LONG Frames() const;
  int Refs() const { return refs_; }

 private:
  ~FakeStream() = default;
  Bytes format_;
  Bytes data_;
  LONG frameSize_;
  std::atomic<int> refs_{1};
};

}  // namespace kv::audiotest
