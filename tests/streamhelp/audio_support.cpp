/*
 * Makes audio test inputs with SoX, measures files with it as an independent reference, and moves
 * sample data in and out of AVIFile streams. The SoX helpers build a command line, quote the path
 * and go through Must, so a failing command fails the test at once. The stream helpers build on
 * each other: ReadAll needs the length and format, and SaveWav writes what ReadAll returns.
 * FakeStream serves frames from memory and applies its failure switches at the time of each call.
 */
#include "tests/streamhelp/audio_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kv::audiotest {

bool Run(const std::string& command, std::string* output) {
  // The parentheses make the outer redirection cover the whole command while leaving inner ones in
  // force, so a command that sends its own errors to standard output still gets them captured.
  return kv::peer::RunShell("(" + command + ") 2>/dev/null", output);
}

std::string Must(const std::string& command) {
  std::string out;
  // The failure does not stop the function: the caller receives whatever was printed, and the
  // number parsers below turn an empty text into 0.
  EXPECT_TRUE(Run(command, &out)) << command;
  return out;
}

namespace {

// WAV stores 8-bit PCM unsigned and wider samples signed.
std::string encodingFor(int bits) { return bits == 8 ? "unsigned-integer" : "signed-integer"; }

// Two different sweeps, so the channels of a frame differ; SoX's dither stays off (-D).
std::string sweeps(int channels, double seconds) {
  std::ostringstream s;
  s << "synth " << seconds << " sine 200-3000";
  if (channels > 1) s << " sine 3500-300";
  return s.str();
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void MakeWav(const std::string& path, int rate, int channels, int bits, double seconds) {
  Must("sox -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b " + std::to_string(bits) +
       " -e " + encodingFor(bits) + " " + Quote(path) + " " + sweeps(channels, seconds));
}

void MakeEncodedWav(const std::string& path, const std::string& encoding, int rate, int channels, double seconds) {
  Must("sox -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -e " + encoding + " " +
       Quote(path) + " " + sweeps(channels, seconds));
}

Bytes SoxData(const std::string& path) {
  // The decoded data passes through a file beside the input, which is overwritten if present and
  // removed after reading.
  std::string raw = path + ".raw";
  Must("sox -D " + Quote(path) + " -t raw " + Quote(raw));
  Bytes data = readFile(raw);
  std::remove(raw.c_str());
  return data;
}

SoxInfo SoxInfoOf(const std::string& path) {
  SoxInfo i;
  i.frames = std::atol(Must("sox --i -s " + Quote(path)).c_str());
  i.channels = std::atoi(Must("sox --i -c " + Quote(path)).c_str());
  i.rate = std::atoi(Must("sox --i -r " + Quote(path)).c_str());
  i.bits = std::atoi(Must("sox --i -b " + Quote(path)).c_str());
  return i;
}

SoxLevels SoxLevelsOf(const std::string& path) {
  // SoX prints the statistics on standard error, hence the inner redirection; -n discards the
  // audio itself.
  std::string text = Must("sox " + Quote(path) + " -n stat 2>&1");
  SoxLevels l;
  // Finds a label, then parses the number after the next colon. The label must match SoX's column
  // padding exactly, as the spaces in the RMS name show; a missing one fails the test and gives 0.
  auto field = [&](const std::string& name) {
    size_t at = text.find(name);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << name << " in sox stat of " << path;
      return 0.0;
    }
    at = text.find(':', at);
    return std::atof(text.c_str() + at + 1);
  };
  l.maximum = field("Maximum amplitude");
  l.minimum = field("Minimum amplitude");
  l.rms = field("RMS     amplitude");
  return l;
}

PAVISTREAM OpenWavStream(const std::string& path) {
  PAVISTREAM s = nullptr;
  if (AVIStreamOpenFromFile(&s, path.c_str(), streamtypeAUDIO, 0, OF_READ, nullptr) != AVIERR_OK) return nullptr;
  return s;
}

// The caller owns the returned stream and must release it; null covers both a file that does not
// open and a stream that cannot be made editable.
PAVISTREAM OpenEditable(const std::string& path) {
  Ref<IAVIStream> s(OpenWavStream(path));
  if (!s) return nullptr;
  PAVISTREAM e = nullptr;
  if (CreateEditableStream(&e, s) != AVIERR_OK) return nullptr;
  return e;
}

// A failed query gives -1, which stays distinct from the 0 of an empty stream.
LONG LengthOf(PAVISTREAM s) {
  AVISTREAMINFO si{};
  if (AVIStreamInfo(s, &si, sizeof si) != AVIERR_OK) return -1;
  return static_cast<LONG>(si.dwLength);
}

WAVEFORMATEX FormatOf(PAVISTREAM s) {
  WAVEFORMATEX f{};
  // The size limits the copy to the plain structure. A 16-byte PCM format leaves cbSize at the
  // zero set above, and the extra bytes of a longer format are cut off.
  LONG cb = sizeof f;
  EXPECT_EQ(AVIStreamReadFormat(s, 0, &f, &cb), AVIERR_OK);
  return f;
}

Bytes ReadAll(PAVISTREAM s) {
  const LONG frames = LengthOf(s);
  const WAVEFORMATEX f = FormatOf(s);
  Bytes data(static_cast<size_t>(frames) * f.nBlockAlign);
  if (frames <= 0) return {};
  LONG bytes = 0, samples = 0;
  EXPECT_EQ(AVIStreamRead(s, 0, frames, data.data(), static_cast<LONG>(data.size()), &bytes, &samples), AVIERR_OK);
  EXPECT_EQ(samples, frames);
  // The result is as long as the stream reported, so a short read shows in its size too.
  data.resize(static_cast<size_t>(bytes));
  return data;
}

// Returns void because the ASSERT macros leave by a plain return. The format has to be set before
// the write, since it gives the frames their size.
void SaveWav(PAVISTREAM s, const std::string& path) {
  Ref<IAVIFile> file;
  ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
  AVISTREAMINFO si{};
  ASSERT_EQ(AVIStreamInfo(s, &si, sizeof si), AVIERR_OK);
  Ref<IAVIStream> out;
  ASSERT_EQ(AVIFileCreateStream(file, &out, &si), AVIERR_OK);
  WAVEFORMATEX f = FormatOf(s);
  // PCMWAVEFORMAT ends before cbSize, so no extra format bytes are stored; this suits PCM only.
  ASSERT_EQ(AVIStreamSetFormat(out, 0, &f, sizeof(PCMWAVEFORMAT)), AVIERR_OK);
  Bytes data = ReadAll(s);
  ASSERT_EQ(AVIStreamWrite(out, 0, static_cast<LONG>(data.size() / f.nBlockAlign), data.data(),
                           static_cast<LONG>(data.size()), 0, nullptr, nullptr),
            AVIERR_OK);
}

WAVEFORMATEX Pcm(int rate, int channels, int bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wBitsPerSample = static_cast<WORD>(bits);
  // Bits are rounded up to whole bytes: 12 bits take 2, so a stereo frame takes 4.
  f.nBlockAlign = static_cast<WORD>(channels * ((bits + 7) / 8));
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

Bytes Ramp(LONG frames, int frameSize) {
  Bytes b(static_cast<size_t>(frames) * frameSize);
  // Multiplying by 7 alone would repeat every 256 bytes. The second term shifts the pattern by one
  // every 251 bytes, so byte 0 is 0 while byte 256 is 1.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return b;
}

// ---- FakeStream ----

FakeStream::FakeStream(Bytes format, Bytes data) : format_(std::move(format)), data_(std::move(data)) {
  WAVEFORMATEX f{};
  // The copy is bounded by both sizes, so a test may pass a truncated format. If the block
  // alignment is missing, the frame size is 0, the stream has no frames and Read refuses.
  std::memcpy(&f, format_.data(), std::min(format_.size(), sizeof f));
  frameSize_ = f.nBlockAlign;
}

FakeStream* FakeStream::Pcm(int rate, int channels, int bits, Bytes data) {
  WAVEFORMATEX f = audiotest::Pcm(rate, channels, bits);
  const auto* p = reinterpret_cast<const uint8_t*>(&f);
  // The new stream starts with one reference, which the caller must give up through Release, as
  // the destructor is private.
  return new FakeStream(Bytes(p, p + sizeof(PCMWAVEFORMAT)), std::move(data));
}

// A partial last frame does not count: 10 bytes at 4 per frame are 2 frames.
LONG FakeStream::Frames() const { return frameSize_ > 0 ? static_cast<LONG>(data_.size() / frameSize_) : 0; }

STDMETHODIMP FakeStream::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IAVIStream) {
    *ppv = static_cast<IAVIStream*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) FakeStream::Release() {
  // The count is kept in a local because the member is gone after the delete.
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

STDMETHODIMP FakeStream::Info(AVISTREAMINFO* psi, LONG lSize) {
  if (failInfo || !psi) return AVIERR_ERROR;
  WAVEFORMATEX f{};
  std::memcpy(&f, format_.data(), std::min(format_.size(), sizeof f));
  AVISTREAMINFO si{};
  si.fccType = streamtypeAUDIO;
  // Rate divided by scale must give frames per second: 44100 Hz with 4-byte frames gives 176400 /
  // 4. The minimum of 1 keeps the divisor from being zero.
  si.dwScale = std::max<DWORD>(f.nBlockAlign, 1);
  si.dwRate = f.nSamplesPerSec * si.dwScale;
  si.dwLength = static_cast<DWORD>(Frames());
  si.dwSampleSize = f.nBlockAlign;
  std::strcpy(si.szName, "fake");
  kv::avi::CopyStreamInfo(psi, si, lSize);
  return AVIERR_OK;
}

STDMETHODIMP_(LONG) FakeStream::FindSample(LONG lPos, LONG) { return lPos >= 0 && lPos < Frames() ? lPos : -1; }

STDMETHODIMP FakeStream::ReadFormat(LONG, LPVOID lpFormat, LONG* lpcbFormat) {
  if (failReadFormat || !lpcbFormat) return AVIERR_NODATA;
  if (!lpFormat) {
    *lpcbFormat = static_cast<LONG>(format_.size());
    return AVIERR_OK;
  }
  // A small buffer gets the leading part of the format and the count copied, not an error.
  LONG n = std::clamp<LONG>(*lpcbFormat, 0, static_cast<LONG>(format_.size()));
  std::memcpy(lpFormat, format_.data(), static_cast<size_t>(n));
  *lpcbFormat = n;
  return AVIERR_OK;
}

STDMETHODIMP FakeStream::Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                              LONG* plSamples) {
  // Counted before any check, so refused reads and those without a buffer are included.
  ++reads;
  if (plBytes) *plBytes = 0;
  if (plSamples) *plSamples = 0;
  if (frameSize_ <= 0 || lStart < 0 || lSamples < 0) return AVIERR_BADPARAM;
  // A request is cut at the end of the data, and one that starts beyond it succeeds with 0 frames.
  LONG n = std::min(lSamples, Frames() - lStart);
  if (n < 0) n = 0;
  // The limit is tested on the cut range: with 100, a read of frames 90 to 99 passes and one more
  // frame fails.
  if (failReadAt >= 0 && lStart + n > failReadAt) return AVIERR_FILEREAD;
  // With 100, a read of 20 frames from 90 returns 10, and one from 120 returns none.
  if (shortReadAt >= 0 && lStart + n > shortReadAt) n = std::max<LONG>(shortReadAt - lStart, 0);
  if (lpBuffer) {
    // Only the frames actually delivered need room; without a buffer the call just reports the
    // counts.
    if (cbBuffer < n * frameSize_) return AVIERR_BUFFERTOOSMALL;
    std::memcpy(lpBuffer, data_.data() + static_cast<size_t>(lStart) * frameSize_, static_cast<size_t>(n) * frameSize_);
  }
  if (plBytes) *plBytes = n * frameSize_;
  if (plSamples) *plSamples = n;
  return AVIERR_OK;
}

}  // namespace kv::audiotest
