/*
 * Reads existing AVI files and writes new ones through an AviFile and the AviStreams it holds.
 * Open either parses a file into indexed streams or creates one with an AviWriter; the presence of
 * writer_ tells the two modes apart. For writing, streams are created and given formats first,
 * because the first Write of any stream fixes the header through AppendChunk. Each Write then
 * extends the stream's index and length, and Finish passes the final stream descriptions to the
 * writer.
 */
#include "platform/avifile/avi_file.h"

#include <algorithm>
#include <cstring>

#include "platform/avifile/file_info.h"
#include "platform/avifile/riff.h"
#include "platform/avifile/stream_io.h"

namespace kv::avi {

// ---- AviStream ----

AviStream::AviStream(AviFile* file, size_t number, ParsedStream parsed)
    : FileStream(file),
      number_(number),
      info_(parsed.info),
      format_(std::move(parsed.format)),
      index_(std::move(parsed.index)) {}

// Starts a stream for writing from the caller's description. Its length and buffer size begin at
// zero, since Write builds them up from what is really stored.
AviStream::AviStream(AviFile* file, size_t number, const AVISTREAMINFO& info)
    : FileStream(file), number_(number), info_(info), index_(info.dwSampleSize) {
  info_.dwLength = 0;
  info_.dwSuggestedBufferSize = 0;
  info_.dwEditCount = 0;
  info_.dwFormatChangeCount = 0;
  // The caller's name may fill the whole array without a terminator.
  info_.szName[sizeof info_.szName - 1] = 0;
  // The chunk id is the stream number in two decimal digits and a type: audio stream 1 gets
  // "01wb". A video stream has "dc" until SetFormat sees its compression.
  const char* type = info.fccType == streamtypeAUDIO ? "wb" : info.fccType == streamtypeTEXT ? "tx" : "dc";
  ckid_ = mmioFOURCC('0' + number / 10, '0' + number % 10, type[0], type[1]);
}

STDMETHODIMP AviStream::Info(AVISTREAMINFO* psi, LONG lSize) {
  if (!psi) return AVIERR_BADPARAM;
  CopyStreamInfo(psi, info_, lSize);
  return AVIERR_OK;
}

STDMETHODIMP_(LONG) AviStream::FindSample(LONG lPos, LONG lFlags) {
  return FindIndexed(index_, static_cast<LONG>(info_.dwStart), lPos, lFlags);
}

STDMETHODIMP AviStream::ReadFormat(LONG, LPVOID lpFormat, LONG* lpcbFormat) {
  if (!lpcbFormat) return AVIERR_BADPARAM;
  if (!lpFormat) {
    *lpcbFormat = static_cast<LONG>(format_.size());
    return AVIERR_OK;
  }
  // A buffer that is too small gets the part that fits, and a negative size counts as 0; the size
  // returned is what was copied.
  LONG n = std::clamp<LONG>(*lpcbFormat, 0, static_cast<LONG>(format_.size()));
  std::memcpy(lpFormat, format_.data(), static_cast<size_t>(n));
  *lpcbFormat = n;
  return AVIERR_OK;
}

STDMETHODIMP AviStream::SetFormat(LONG, LPVOID lpFormat, LONG cbFormat) {
  if (!file_->Writable()) return AVIERR_READONLY;
  if (!lpFormat || cbFormat <= 0 || static_cast<size_t>(cbFormat) > kMaxFormatBytes) return AVIERR_BADPARAM;
  Bytes format(static_cast<const uint8_t*>(lpFormat), static_cast<const uint8_t*>(lpFormat) + cbFormat);
  if (info_.fccType == streamtypeVIDEO) {
    if (FAILED(CheckVideoFormat(format))) return AVIERR_BADFORMAT;
  } else if (info_.fccType == streamtypeAUDIO) {
    if (FAILED(CheckAudioFormat(format))) return AVIERR_BADFORMAT;
  }
  // Once the movie data has begun the header is laid out: the format can no longer change.
  if (file_->WritingStarted()) return format == format_ ? AVIERR_OK : AVIERR_UNSUPPORTED;
  format_ = std::move(format);
  const char* type = "dc";
  if (info_.fccType == streamtypeVIDEO) {
    const BITMAPINFOHEADER& bih = Bih(format_);
    // Uncompressed frames are stored under "db", compressed ones under "dc".
    if (bih.biCompression == BI_RGB || bih.biCompression == BI_BITFIELDS) type = "db";
    // The height is negative for top-down bitmaps, but the frame rectangle needs a positive one.
    info_.rcFrame = {0, 0, bih.biWidth, std::abs(bih.biHeight)};
  } else if (info_.fccType == streamtypeAUDIO) {
    // An audio sample is one block; the rate follows the format.
    type = "wb";
    AudioKey k = AudioKeyOf(format_);
    WAVEFORMATEX wf{};
    // A PCM format may be shorter than WAVEFORMATEX, so only the bytes present are copied and the
    // rest stay zero.
    std::memcpy(&wf, format_.data(), std::min(format_.size(), sizeof wf));
    info_.dwSampleSize = k.blockAlign;
    // Rate divided by scale is blocks per second: 16-bit stereo PCM at 44100 Hz has scale 4 and
    // rate 176400.
    info_.dwScale = k.blockAlign;
    info_.dwRate = k.tag == WAVE_FORMAT_PCM ? k.rate * k.blockAlign : wf.nAvgBytesPerSec;
    if (!info_.dwRate) info_.dwRate = k.rate * k.blockAlign;
    // The index depends on the sample size. Replacing it loses nothing, as the check above returns
    // once writing has begun.
    index_ = SampleIndex(info_.dwSampleSize);
  } else if (info_.fccType == streamtypeTEXT) {
    type = "tx";
  }
  ckid_ = mmioFOURCC('0' + number_ / 10, '0' + number_ % 10, type[0], type[1]);
  return AVIERR_OK;
}

STDMETHODIMP AviStream::Read(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                             LONG* plSamples) {
  return ReadIndexed(file_->Io(), index_, static_cast<LONG>(info_.dwStart), lStart, lSamples, lpBuffer, cbBuffer,
                     plBytes, plSamples);
}

STDMETHODIMP AviStream::Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags,
                              LONG* plSampWritten, LONG* plBytesWritten) {
  // Cleared first, so that each failure below reports nothing written.
  if (plSampWritten) *plSampWritten = 0;
  if (plBytesWritten) *plBytesWritten = 0;
  if (!file_->Writable()) return AVIERR_READONLY;
  if (format_.empty() && (info_.fccType == streamtypeVIDEO || info_.fccType == streamtypeAUDIO))
    return AVIERR_UNSUPPORTED;
  if (cbBuffer < 0 || (cbBuffer > 0 && !lpBuffer)) return AVIERR_BADPARAM;
  const int64_t end = int64_t{info_.dwStart} + info_.dwLength;
  // A negative start means append; any other start has to be exactly the end of the stream.
  if (lStart >= 0 && lStart != end) return AVIERR_BADPARAM;  // samples are only appended
  int64_t samples = 1;
  if (info_.dwSampleSize) {
    // With fixed-size samples the byte count and the sample count must agree: at 4 bytes a sample,
    // 400 bytes go with lSamples 100. Otherwise a call writes exactly one sample, which may be
    // empty.
    if (cbBuffer % info_.dwSampleSize || lSamples != cbBuffer / static_cast<LONG>(info_.dwSampleSize))
      return AVIERR_BADPARAM;
    samples = lSamples;
    if (samples == 0) return AVIERR_OK;
  } else if (lSamples != 1) {
    return AVIERR_BADPARAM;
  }
  // The sum is 64 bits wide, so the limit is tested before the length could overflow.
  if (end + samples > kMaxSamples) return AVIERR_FILEWRITE;
  // Samples of fixed size do not depend on earlier ones, so they count as key samples whatever the
  // flags say.
  const bool key = info_.dwSampleSize || (dwFlags & AVIIF_KEYFRAME);
  uint64_t offset = 0;
  HRESULT hr = file_->AppendChunk(number_, ckid_, lpBuffer, static_cast<uint32_t>(cbBuffer), samples, key, &offset);
  if (FAILED(hr)) return hr;
  // The index and the length change only after the chunk has been stored; a failed append leaves
  // them as they were.
  index_.Add(offset, static_cast<uint32_t>(cbBuffer), key);
  info_.dwLength += static_cast<DWORD>(samples);
  info_.dwSuggestedBufferSize = std::max(info_.dwSuggestedBufferSize, static_cast<DWORD>(cbBuffer));
  if (plSampWritten) *plSampWritten = static_cast<LONG>(samples);
  if (plBytesWritten) *plBytesWritten = cbBuffer;
  return AVIERR_OK;
}

// ---- AviFile ----

STDMETHODIMP AviFile::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (ppv && riid == IID_IKvFinishFile) {
    *ppv = static_cast<IKvFinishFile*>(this);
    AddRef();
    return S_OK;
  }
  return FileDefaults::QueryInterface(riid, ppv);
}

STDMETHODIMP AviFile::Open(LPCSTR szFile, UINT mode) {
  // An object opens one file in its life. After a failed Open it is still unopened and can try
  // again.
  if (opened_) return AVIERR_UNSUPPORTED;
  if (!szFile) return AVIERR_BADPARAM;
  HRESULT hr;
  if (mode & OF_CREATE) {
    if (FAILED(hr = FileIo::Open(szFile, FileIo::kCreate, io_))) return hr;
    writer_ = std::make_unique<AviWriter>(*io_);
    opened_ = true;
    return AVIERR_OK;
  }
  if (FAILED(hr = FileIo::Open(szFile, FileIo::kRead, io_))) return hr;
  ParsedAvi parsed;
  // The result goes into a local, so a file that fails to parse adds no streams.
  if (FAILED(hr = ParseAvi(*io_, parsed))) {
    io_.reset();
    return hr;
  }
  avih_ = parsed.avih;
  for (size_t i = 0; i < parsed.streams.size(); ++i)
    streams_.push_back(std::make_unique<AviStream>(this, i, std::move(parsed.streams[i])));
  opened_ = true;
  return AVIERR_OK;
}

STDMETHODIMP AviFile::Info(AVIFILEINFO* pfi, LONG lSize) {
  if (!pfi) return AVIERR_BADPARAM;
  std::vector<StreamView> views;
  for (const auto& s : streams_) views.push_back({&s->StreamInfo(), &s->Format()});
  AVIFILEINFO fi = FileInfoOf(views, AVIFILECAPS_CANREAD | (writer_ ? AVIFILECAPS_CANWRITE : 0), "AVI");
  // For a file being read, the flags and the data rate come from its own header. The header's
  // dimensions replace the computed ones only when both are nonzero.
  if (!writer_) {
    fi.dwFlags = avih_.dwFlags & (AVIFILEINFO_HASINDEX | AVIFILEINFO_MUSTUSEINDEX | AVIFILEINFO_ISINTERLEAVED |
                                  AVIFILEINFO_WASCAPTUREFILE | AVIFILEINFO_COPYRIGHTED);
    fi.dwMaxBytesPerSec = avih_.dwMaxBytesPerSec;
    if (avih_.dwWidth && avih_.dwHeight) {
      fi.dwWidth = avih_.dwWidth;
      fi.dwHeight = avih_.dwHeight;
    }
  }
  CopyFileInfo(pfi, fi, lSize);
  return AVIERR_OK;
}

STDMETHODIMP AviFile::GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) {
  if (!ppStream) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  LONG seen = 0;
  for (const auto& s : streams_) {
    if (fccType && s->StreamInfo().fccType != fccType) continue;
    // lParam counts only the streams that match fccType, or every stream when it is 0. With one
    // video and two audio streams, audio with lParam 1 gives the third stream; a negative or too
    // large number finds none.
    if (seen++ == lParam) {
      // The caller receives a reference of its own, while streams_ keeps holding the object.
      s->AddRef();
      *ppStream = s.get();
      return AVIERR_OK;
    }
  }
  return AVIERR_NODATA;
}

STDMETHODIMP AviFile::CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) {
  if (!ppStream || !psi) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  if (!Writable()) return AVIERR_READONLY;
  // The header is fixed once the first chunk is written, so no stream can join after that.
  if (writer_->Started() || streams_.size() >= kMaxStreams) return AVIERR_UNSUPPORTED;
  if (!psi->dwScale || !psi->dwRate || !IsPrintableFourcc(psi->fccType)) return AVIERR_BADPARAM;
  // The number is the stream's position in streams_, which the chunk id and AppendChunk use.
  streams_.push_back(std::make_unique<AviStream>(this, streams_.size(), *psi));
  streams_.back()->AddRef();
  *ppStream = streams_.back().get();
  return AVIERR_OK;
}

// The entries point at the streams' live data, so a list made at the end shows the final lengths.
// It must not outlive the streams or a change of their formats.
std::vector<WriterStream> AviFile::WriterStreams() const {
  std::vector<WriterStream> out;
  for (const auto& s : streams_) out.push_back({&s->StreamInfo(), &s->Format()});
  return out;
}

HRESULT AviFile::AppendChunk(size_t n, FOURCC ckid, const void* data, uint32_t size, int64_t samples, bool key,
                             uint64_t* dataOffset) {
  // The first chunk of any stream starts the file for all of them. Each video and audio stream
  // therefore needs its format by now, even if it has no data yet; after a refusal the caller can
  // set the missing format and write again.
  if (!writer_->Started()) {
    for (const auto& s : streams_) {
      DWORD type = s->StreamInfo().fccType;
      if ((type == streamtypeVIDEO || type == streamtypeAUDIO) && s->Format().empty()) return AVIERR_UNSUPPORTED;
    }
    HRESULT hr = writer_->Begin(WriterStreams());
    if (FAILED(hr)) return hr;
  }
  return writer_->Append(n, ckid, data, size, samples, key, dataOffset);
}

STDMETHODIMP AviFile::Finish() {
  if (!writer_ || finished_) return AVIERR_OK;
  // Set before the work is done, so finishing happens once: a later call answers OK without trying
  // again, even after a failure.
  finished_ = true;
  return writer_->Finish(WriterStreams());
}

void AviFile::LastRelease() {
  // Completes a file that the caller did not finish explicitly, and does nothing if it did. No
  // caller is left to receive the result, and no member may be touched after the delete.
  Finish();
  delete this;
}

}  // namespace kv::avi
