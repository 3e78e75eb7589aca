/*
 * Presents a RIFF WAVE file as one audio stream in which a sample is one block of the format.
 * Opening for reading walks the chunks once and indexes the sample data as a single chunk, which
 * later reads go through. For writing, the order is CreateStream, SetFormat, then appends; the
 * first append writes a header with zero sizes, and Finish fills them in. The file object tracks
 * where the data lies and how many bytes it has, while the stream keeps the format, length and
 * index. Appended bytes may wait in memory, so the stream flushes the file before it reads.
 */
#include "platform/avifile/wav_file.h"

#include <algorithm>
#include <cstring>

#include "platform/avifile/file_info.h"
#include "platform/avifile/riff.h"
#include "platform/avifile/stream_io.h"

namespace kv::avi {
namespace {

constexpr FOURCC kWAVE = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
// Appended samples are written in runs that end on a multiple of this in the file: a stream
// written in small pieces (an effect's chunks) reaches the file in large aligned writes.

// The stream information a format implies: one sample is one block.
AVISTREAMINFO infoFor(const Bytes& format, AVISTREAMINFO si) {
  AudioKey k = AudioKeyOf(format);
  WAVEFORMATEX wf{};
  // A format can be shorter than WAVEFORMATEX, as the 16-byte PCM form without cbSize is; fields
  // it lacks stay zero.
  std::memcpy(&wf, format.data(), std::min(format.size(), sizeof wf));
  si.fccType = streamtypeAUDIO;
  si.dwSampleSize = k.blockAlign;
  si.dwScale = k.blockAlign;
  // Rate over scale must give blocks per second: 44100 Hz with 4-byte blocks gives 176400 / 4 =
  // 44100. PCM computes the byte rate itself; other formats use their stated average when it isn't
  // zero.
  si.dwRate = k.tag == WAVE_FORMAT_PCM || !wf.nAvgBytesPerSec ? k.rate * k.blockAlign : wf.nAvgBytesPerSec;
  // Suggests at least half a second of data, and keeps a larger value that was already there.
  si.dwSuggestedBufferSize = std::max<DWORD>(si.dwSuggestedBufferSize, si.dwRate / 2);
  return si;
}

}  // namespace

HRESULT ParseWav(const FileIo& file, Bytes& format, uint64_t& dataAt, uint64_t& dataBytes) {
  // Twelve bytes are the RIFF id, its size and the form type.
  if (file.Size() < 12) return AVIERR_BADFORMAT;
  RiffReader riff(file);
  RiffChunk top;
  HRESULT hr = riff.ReadChunk(0, UINT64_MAX, top);
  if (FAILED(hr)) return hr;
  if (top.id != kRIFF || top.form != kWAVE) return AVIERR_BADFORMAT;
  bool haveFormat = false, haveData = false;
  // A chunk header takes 8 bytes, so a shorter tail is ignored. The first format chunk and the
  // first data chunk count, in either order, and others are skipped.
  for (uint64_t pos = top.data; pos + 8 <= top.end;) {
    RiffChunk c;
    if (FAILED(hr = riff.ReadChunk(pos, top.end, c))) return hr;
    if (c.id == kFmt && !haveFormat) {
      if (FAILED(hr = riff.ReadBody(c, kMaxFormatBytes, format))) return hr;
      haveFormat = true;
    } else if (c.id == kData && !haveData) {
      dataAt = c.data;
      dataBytes = c.BodySize();
      haveData = true;
    }
    pos = c.next;
  }
  // The format is checked after the walk, so the output parameters may be filled even when this
  // fails; they count only with S_OK.
  if (!haveFormat || !haveData || FAILED(CheckAudioFormat(format))) return AVIERR_BADFORMAT;
  return S_OK;
}

// ---- WavStream ----

WavStream::WavStream(WavFile* file, const AVISTREAMINFO& info, Bytes format, SampleIndex index)
    : FileStream(file), info_(info), format_(std::move(format)), index_(std::move(index)) {}

STDMETHODIMP WavStream::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (ppv && riid == IID_IKvFlush) {
    *ppv = static_cast<IKvFlush*>(this);
    AddRef();
    return S_OK;
  }
  return FileStream::QueryInterface(riid, ppv);
}

STDMETHODIMP WavStream::Flush() { return file_->Flush(); }

STDMETHODIMP WavStream::Info(AVISTREAMINFO* psi, LONG lSize) {
  if (!psi) return AVIERR_BADPARAM;
  CopyStreamInfo(psi, info_, lSize);
  return AVIERR_OK;
}

STDMETHODIMP_(LONG) WavStream::FindSample(LONG lPos, LONG lFlags) { return FindIndexed(index_, 0, lPos, lFlags); }

// The position is ignored, as the stream has a single format throughout.
STDMETHODIMP WavStream::ReadFormat(LONG, LPVOID lpFormat, LONG* lpcbFormat) {
  if (!lpcbFormat) return AVIERR_BADPARAM;
  if (format_.empty()) return AVIERR_NODATA;
  if (!lpFormat) {
    *lpcbFormat = static_cast<LONG>(format_.size());
    return AVIERR_OK;
  }
  // A short buffer gets the first part and still a success: with a 40-byte format and room for 18,
  // 18 bytes are copied and 18 is reported. A null buffer asks for the full size.
  LONG n = std::clamp<LONG>(*lpcbFormat, 0, static_cast<LONG>(format_.size()));
  std::memcpy(lpFormat, format_.data(), static_cast<size_t>(n));
  *lpcbFormat = n;
  return AVIERR_OK;
}

STDMETHODIMP WavStream::SetFormat(LONG, LPVOID lpFormat, LONG cbFormat) {
  if (!file_->Writable()) return AVIERR_READONLY;
  if (!lpFormat || cbFormat <= 0 || static_cast<size_t>(cbFormat) > kMaxFormatBytes) return AVIERR_BADPARAM;
  Bytes format(static_cast<const uint8_t*>(lpFormat), static_cast<const uint8_t*>(lpFormat) + cbFormat);
  if (FAILED(CheckAudioFormat(format))) return AVIERR_BADFORMAT;
  // Once the header is written the format lies in the file, so setting the same bytes again is
  // accepted and a different format is refused.
  if (file_->DataStarted()) return format == format_ ? AVIERR_OK : AVIERR_UNSUPPORTED;
  format_ = std::move(format);
  info_ = infoFor(format_, info_);
  // The index depends on the block size, so it starts anew. No sample is lost, because data has
  // not started at this point.
  index_ = SampleIndex(info_.dwSampleSize);
  return AVIERR_OK;
}

STDMETHODIMP WavStream::Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                             LONG* plSamples) {
  // The index already lists appended chunks whose bytes may still be in memory; without this flush
  // ReadIndexed would look for them in the file too early.
  if (FAILED(file_->Flush())) {
    if (plBytes) *plBytes = 0;
    if (plSamples) *plSamples = 0;
    return AVIERR_FILEREAD;
  }
  return ReadIndexed(file_->Io(), index_, 0, lStart, lSamples, lpBuffer, cbBuffer, plBytes, plSamples);
}

STDMETHODIMP WavStream::Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD, LONG* plSampWritten,
                              LONG* plBytesWritten) {
  if (plSampWritten) *plSampWritten = 0;
  if (plBytesWritten) *plBytesWritten = 0;
  if (!file_->Writable()) return AVIERR_READONLY;
  // A created stream has no format until SetFormat, which also sets the block size used as divisor
  // below.
  if (format_.empty()) return AVIERR_UNSUPPORTED;
  if (cbBuffer < 0 || (cbBuffer > 0 && !lpBuffer)) return AVIERR_BADPARAM;
  // A negative start means append. With 100 samples written, the start must be 100 or negative.
  if (lStart >= 0 && lStart != static_cast<LONG>(info_.dwLength)) return AVIERR_BADPARAM;  // appends only
  const LONG align = static_cast<LONG>(info_.dwSampleSize);
  // The byte count must be whole blocks and agree with lSamples: with 4-byte blocks, 8 bytes go
  // with 2 samples and 10 bytes are refused.
  if (cbBuffer % align || lSamples != cbBuffer / align) return AVIERR_BADPARAM;
  if (lSamples == 0) return AVIERR_OK;
  if (int64_t{info_.dwLength} + lSamples > kMaxSamples) return AVIERR_FILEWRITE;
  uint64_t offset = 0;
  // The length and the returned counts change after this succeeds, so a failed append leaves the
  // stream's length as it was.
  HRESULT hr = file_->AppendData(format_, lpBuffer, static_cast<uint32_t>(cbBuffer), &offset);
  if (FAILED(hr)) return hr;
  index_.Add(offset, static_cast<uint32_t>(cbBuffer), true);
  info_.dwLength += static_cast<DWORD>(lSamples);
  if (plSampWritten) *plSampWritten = lSamples;
  if (plBytesWritten) *plBytesWritten = cbBuffer;
  return AVIERR_OK;
}

// ---- WavFile ----

STDMETHODIMP WavFile::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (ppv && riid == IID_IKvFinishFile) {
    *ppv = static_cast<IKvFinishFile*>(this);
    AddRef();
    return S_OK;
  }
  return FileDefaults::QueryInterface(riid, ppv);
}

STDMETHODIMP WavFile::Open(LPCSTR szFile, UINT mode) {
  // An object opens one file in its life. The flag is set on success alone, so a failed Open can
  // be tried again.
  if (opened_) return AVIERR_UNSUPPORTED;
  if (!szFile) return AVIERR_BADPARAM;
  HRESULT hr;
  if (mode & OF_CREATE) {
    if (FAILED(hr = FileIo::Open(szFile, FileIo::kCreate, io_))) return hr;
    io_->CombineAppends();
    opened_ = true;
    return AVIERR_OK;
  }
  if (FAILED(hr = FileIo::Open(szFile, FileIo::kRead, io_))) return hr;
  Bytes format;
  uint64_t at = 0, bytes = 0;
  if (FAILED(hr = ParseWav(*io_, format, at, bytes))) {
    // Dropping the file leaves the object as it was before the call.
    io_.reset();
    return hr;
  }
  AVISTREAMINFO si = infoFor(format, AVISTREAMINFO{});
  SampleIndex index(si.dwSampleSize);
  // A chunk's size in the index is 32 bits wide, so larger data is refused before the cast could
  // cut it.
  if (bytes > 0xFFFFFFFFu || !index.Add(at, static_cast<uint32_t>(bytes), true)) {
    io_.reset();
    return AVIERR_BADFORMAT;
  }
  si.dwLength = static_cast<DWORD>(index.Length());
  stream_ = std::make_unique<WavStream>(this, si, std::move(format), std::move(index));
  opened_ = true;
  return AVIERR_OK;
}

STDMETHODIMP WavFile::Info(AVIFILEINFO* pfi, LONG lSize) {
  if (!pfi) return AVIERR_BADPARAM;
  std::vector<StreamView> views;
  // A created file has no stream until CreateStream, and then describes none.
  if (stream_) views.push_back({&stream_->StreamInfo(), &stream_->Format()});
  DWORD caps = AVIFILECAPS_CANREAD | (io_ && io_->Writable() ? AVIFILECAPS_CANWRITE : 0) | AVIFILECAPS_ALLKEYFRAMES;
  CopyFileInfo(pfi, FileInfoOf(views, caps, "WAVE"), lSize);
  return AVIERR_OK;
}

STDMETHODIMP WavFile::GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) {
  if (!ppStream) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  // The one stream has number 0 and answers to the audio type or to a type of zero.
  if (!stream_ || lParam != 0 || (fccType && fccType != streamtypeAUDIO)) return AVIERR_NODATA;
  stream_->AddRef();
  *ppStream = stream_.get();
  return AVIERR_OK;
}

STDMETHODIMP WavFile::CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) {
  if (!ppStream || !psi) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  if (!Writable()) return AVIERR_READONLY;
  if (stream_ || psi->fccType != streamtypeAUDIO) return AVIERR_UNSUPPORTED;  // one audio stream
  // The caller's description is copied, but the counters start at zero because the file is empty.
  // The name is terminated here, as the caller's array may be full.
  AVISTREAMINFO si = *psi;
  si.dwLength = 0;
  si.dwStart = 0;
  si.dwEditCount = 0;
  si.dwFormatChangeCount = 0;
  si.szName[sizeof si.szName - 1] = 0;
  stream_ = std::make_unique<WavStream>(this, si, Bytes{}, SampleIndex(si.dwSampleSize));
  stream_->AddRef();
  *ppStream = stream_.get();
  return AVIERR_OK;
}

HRESULT WavFile::AppendData(const Bytes& format, const void* data, uint32_t size, uint64_t* offset) {
  // dataAt_ doubles as the mark that the header exists, so it is set after the header write has
  // succeeded. A 16-byte format gives 12 + 8 + 16 + 8 = 44.
  if (!dataAt_) {
    // RIFF WAVE, the format as given, then the samples; the sizes are filled in at the end.
    Bytes h;
    auto u32 = [&](uint32_t v) {
      uint8_t b[4];
      Put32(b, v);
      h.insert(h.end(), b, b + 4);
    };
    u32(kRIFF);
    u32(0);
    u32(kWAVE);
    u32(kFmt);
    u32(static_cast<uint32_t>(format.size()));
    h.insert(h.end(), format.begin(), format.end());
    // RIFF chunks start at even offsets. The pad byte is not counted in the size written above.
    if (format.size() & 1) h.push_back(0);
    u32(kData);
    u32(0);
    if (!io_->WriteAt(0, h.data(), h.size())) return AVIERR_FILEWRITE;
    dataAt_ = h.size();
  }
  // The extra 1 keeps room for the pad byte that Finish may add.
  if (dataAt_ + dataBytes_ + size + 1 > 0xFFFFFFFFu) return AVIERR_FILEWRITE;  // RIFF sizes are 32 bits
  if (size && !io_->WriteAt(dataAt_ + dataBytes_, data, size)) return AVIERR_FILEWRITE;
  *offset = dataAt_ + dataBytes_;
  dataBytes_ += size;
  return AVIERR_OK;
}

HRESULT WavFile::Flush() { return io_->Flush() ? AVIERR_OK : AVIERR_FILEWRITE; }

STDMETHODIMP WavFile::Finish() {
  // Later calls do nothing. The flag is set before the writes, which also makes Writable() false,
  // so the stream takes no more samples even if finishing fails.
  if (!io_ || !io_->Writable() || finished_) return AVIERR_OK;
  finished_ = true;
  if (!dataAt_) {
    // Without a format no header can be built, so nothing is written.
    if (!stream_ || stream_->Format().empty()) return AVIERR_OK;
    uint64_t ignored;
    // A stream with a format but no samples still gets a header; a size of 0 means the null data
    // pointer is not used.
    HRESULT hr = AppendData(stream_->Format(), nullptr, 0, &ignored);
    if (FAILED(hr)) return hr;
  }
  uint64_t end = dataAt_ + dataBytes_;
  // The pad byte moves the end of the file but not the data size: 101 bytes of samples stay 101 in
  // the data chunk.
  if (dataBytes_ & 1) {
    uint8_t pad = 0;
    if (!io_->WriteAt(end++, &pad, 1)) return AVIERR_FILEWRITE;
  }
  uint8_t b[4];
  // The RIFF size leaves out the first 8 bytes: a 44-byte header, 101 bytes and a pad make 146, so
  // 138 is stored.
  Put32(b, static_cast<uint32_t>(end - 8));
  if (!io_->WriteAt(4, b, 4)) return AVIERR_FILEWRITE;
  Put32(b, static_cast<uint32_t>(dataBytes_));
  // The data chunk's size field is the last 4 bytes before the samples, at 40 when they start at
  // 44.
  if (!io_->WriteAt(dataAt_ - 4, b, 4)) return AVIERR_FILEWRITE;
  return Flush();
}

void WavFile::LastRelease() {
  // The result is dropped here, as no caller is left to take it; whoever needs to know calls
  // Finish before the last release.
  Finish();
  delete this;
}

}  // namespace kv::avi
