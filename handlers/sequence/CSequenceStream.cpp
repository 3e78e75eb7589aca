/*
 * Serves the frames of an image sequence, with one DIB holding either the image last loaded or the
 * format for writing. When reading, current is the position whose image is in the DIB, so
 * ReadFormat followed by Read of the same frame loads the file once. When writing, SetFormat must
 * come first, and current counts the Write calls to give each image its number. A filled file list
 * marks a stream opened from disk; without one, names are made from the sequence's pattern.
 */
#include "handlers/sequence/CSequenceStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "handlers/common/ComObject.h"
#include "handlers/filmstrip/cmdib/DibRows.h"
#include "handlers/sequence/CSequenceFile.h"

// The owner is held without a reference: the file deletes its streams, and a counted pointer back
// would keep it from ever reaching zero.
CSequenceStream::CSequenceStream(CSequenceFile* file, const AVISTREAMINFO& info) : sinfo(info), owner(file) {}

CSequenceStream::~CSequenceStream() = default;

STDMETHODIMP CSequenceStream::QueryInterface(REFIID riid, LPVOID* ppv) {
  return kv::handler::QuerySelf<IAVIStream>(this, IID_IAVIStream, riid, ppv);
}

// A stream's references are its file's.
STDMETHODIMP_(ULONG) CSequenceStream::AddRef() { return owner->AddRef(); }
STDMETHODIMP_(ULONG) CSequenceStream::Release() { return owner->Release(); }

BOOL CSequenceStream::MakeDib() {
  dib.reset(new (std::nothrow) CMDib);
  return dib != nullptr;
}

void CSequenceStream::SetFiles(LONG firstNumber, std::vector<std::string> names) {
  first = firstNumber;
  files = std::move(names);
}

// An empty string means there is no such frame. A scanned list is indexed directly; otherwise the
// name comes from the number, so first = 10 and pos = 3 give image 13. The sum is tested in 64
// bits before it is made in 32.
std::string CSequenceStream::FileOf(LONG pos) const {
  if (pos < 0) return {};
  if (!files.empty()) return static_cast<size_t>(pos) < files.size() ? files[static_cast<size_t>(pos)] : std::string();
  if (static_cast<long long>(first) + pos > INT32_MAX) return {};
  return FrameFileName(owner->Name(), first + pos);
}

// Needs a DIB made by MakeDib. current is cleared first and set again only for a valid image, so
// after a failure the next request loads anew instead of using what is left in the DIB.
HRESULT CSequenceStream::LoadFrame(LONG pos) {
  current = -1;
  std::string file = FileOf(pos);
  if (file.empty()) return AVIERR_BADPARAM;
  HRESULT hr = dib->Load(file.c_str());
  if (FAILED(hr)) return hr;
  if (!dib->Valid()) return AVIERR_FILEREAD;
  current = pos;
  return AVIERR_OK;
}

STDMETHODIMP CSequenceStream::Info(AVISTREAMINFO* psi, LONG lSize) {
  kv::avi::CopyStreamInfo(psi, sinfo, lSize);
  return AVIERR_OK;
}

STDMETHODIMP_(LONG) CSequenceStream::FindSample(LONG lPos, LONG lFlags) {
  if (!IsVideo()) return 0;
  // The cast turns a negative position into a very large one, -1 into 4294967295, so one
  // comparison covers both ends.
  if (static_cast<DWORD>(lPos) >= sinfo.dwLength) return -1;
  if ((lFlags & FIND_ANY) || !(lFlags & FIND_FORMAT)) return lPos;  // every frame is a key frame
  // The format never changes after frame 0.
  return (lFlags & FIND_NEXT) ? -1 : 0;
}

STDMETHODIMP CSequenceStream::ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) {
  if (!IsVideo()) return AVIERR_OK;
  if (!lpcbFormat) return AVIERR_BADPARAM;
  // A stream being written keeps the format it was given; an opened one shows frame lPos's.
  if (!files.empty() && lPos != current && !FileOf(lPos).empty()) {
    HRESULT hr = LoadFrame(lPos);
    if (FAILED(hr)) return hr;
  }
  const LONG size = dib && dib->BitmapInfo() ? static_cast<LONG>(dib->SizeBitmapInfo()) : 0;
  // With a buffer, as much of the format as fits is copied and that count returned; without one,
  // only the full size is reported. A size of 0 means no format yet.
  if (lpFormat && *lpcbFormat > 0) {
    *lpcbFormat = std::min(*lpcbFormat, size);
    if (size > 0) std::memcpy(lpFormat, dib->BitmapInfo(), static_cast<size_t>(*lpcbFormat));
  } else {
    *lpcbFormat = size;
  }
  return AVIERR_OK;
}

STDMETHODIMP CSequenceStream::SetFormat(LONG, LPVOID lpFormat, LONG cbFormat) {
  // An audio format is accepted but not stored.
  if (sinfo.fccType == streamtypeAUDIO) return lpFormat && cbFormat > 0 ? AVIERR_OK : AVIERR_UNSUPPORTED;
  if (!IsVideo() || !lpFormat || cbFormat <= 0 || !dib) return AVIERR_UNSUPPORTED;
  BITMAPINFOHEADER given{};
  // A format shorter than the header leaves the remaining fields zero. One of 12 bytes, for
  // example, ends before biBitCount, which stays 0 and is refused by the switch below.
  std::memcpy(&given, lpFormat, std::min<size_t>(static_cast<size_t>(cbFormat), sizeof given));
  // INT32_MIN is refused because it has no positive counterpart for the negation further down.
  if (given.biCompression != BI_RGB || given.biWidth <= 0 || given.biHeight == 0 || given.biHeight == INT32_MIN)
    return AVIERR_UNSUPPORTED;
  switch (given.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return AVIERR_UNSUPPORTED;
  }
  // The width, height and bit count, and the colour table that follows the header as far as the
  // given format holds it.
  const size_t headerSize =
      given.biSize >= sizeof given && given.biSize <= static_cast<DWORD>(cbFormat) ? given.biSize : sizeof given;
  // The table is limited to 256 entries of 4 bytes. An 8-bit format of 1064 bytes with a 40-byte
  // header gives 1064 - 40 = 1024, the full table.
  const size_t tableBytes = static_cast<size_t>(cbFormat) > headerSize
                                ? std::min<size_t>(static_cast<size_t>(cbFormat) - headerSize, 256 * sizeof(RGBQUAD))
                                : 0;
  // The format is rebuilt as a plain 40-byte header with the table directly behind it, even when
  // the given header was longer. Fields not set below stay zero, which also makes the compression
  // BI_RGB.
  std::vector<BYTE> format(sizeof given + tableBytes);
  BITMAPINFOHEADER own{};
  own.biSize = sizeof own;
  own.biWidth = given.biWidth;
  own.biHeight = given.biHeight < 0 ? -given.biHeight : given.biHeight;  // kept bottom-up; Write turns frames over
  own.biPlanes = 1;
  own.biBitCount = given.biBitCount;
  std::memcpy(format.data(), &own, sizeof own);
  if (tableBytes) std::memcpy(format.data() + sizeof own, static_cast<const BYTE*>(lpFormat) + headerSize, tableBytes);
  // The DIB no longer holds a loaded image; Write takes -1 as position 0.
  current = -1;
  topDown = given.biHeight < 0;
  if (!dib->Size(reinterpret_cast<const BITMAPINFO*>(format.data()), static_cast<DWORD>(format.size())))
    return AVIERR_MEMORY;
  return AVIERR_OK;
}

// Delivers one frame per call, however many samples are asked for. A position without a frame is
// not an error: it returns AVIERR_OK with both counts 0.
STDMETHODIMP CSequenceStream::Read(LONG lStart, LONG, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes, LONG* plSamples) {
  if (plBytes) *plBytes = 0;
  if (plSamples) *plSamples = 0;
  if (!IsVideo() || !dib) return AVIERR_OK;
  if (files.empty() && !dib->BitmapInfo()) return AVIERR_OK;  // a new stream without a format
  if (FileOf(lStart).empty()) return AVIERR_OK;               // no such frame
  if (lStart != current) {
    HRESULT hr = LoadFrame(lStart);
    if (FAILED(hr)) return hr;
  }
  const DWORD image = dib->SizeImage();
  // Set before the buffer is examined, so a caller with no buffer, or one too small, still learns
  // the size needed.
  if (plBytes) *plBytes = static_cast<LONG>(image);
  if (lpBuffer && cbBuffer != 0) {
    if (cbBuffer < 0 || image > static_cast<DWORD>(cbBuffer)) return AVIERR_BUFFERTOOSMALL;
    const BYTE* bits = dib->Bitmap();
    if (!bits) return AVIERR_FILEREAD;
    std::memcpy(lpBuffer, bits, image);
  }
  if (plSamples) *plSamples = 1;
  return AVIERR_OK;
}

// The position argument is not used; current decides the number. The chain of tests stops at the
// first reason to refuse, and its branch with an empty body leaves the error from Set in hr. For a
// top-down format the rows are reversed into a temporary vector, which lives until Set has
// returned.
STDMETHODIMP CSequenceStream::Write(LONG, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD, LONG* plSampWritten,
                                    LONG* plBytesWritten) {
  HRESULT hr = AVIERR_OK;
  if (IsVideo()) {
    if (current < 0) current = 0;
    const SequenceName& seq = owner->Name();
    if (!dib || !dib->BitmapInfo()) {
      hr = AVIERR_UNSUPPORTED;  // no format yet
    } else if (seq.digits == 0 && first + current > 0) {
      hr = AVIERR_UNSUPPORTED;  // a name without a number holds one image, which is written already
    } else if (static_cast<long long>(first) + current > INT32_MAX) {
      hr = AVIERR_FILEWRITE;
    } else if (!lpBuffer || cbBuffer < 0 || static_cast<DWORD>(cbBuffer) != dib->SizeImage()) {
      hr = AVIERR_UNSUPPORTED;  // the frame must be one image of the format
    } else if (FAILED(hr = dib->Set(topDown ? ReversedRows(lpBuffer, static_cast<DWORD>(dib->ScanLineWidth()),
                                                           static_cast<DWORD>(dib->Height()))
                                                  .data()
                                            : lpBuffer,
                                    static_cast<DWORD>(cbBuffer)))) {
    } else if (!dib->Valid()) {
      hr = AVIERR_FILEWRITE;
    } else {
      // With first = 5, the third call has current = 2 and saves image 7.
      hr = dib->Save(FrameFileName(seq, first + current).c_str());
    }
  }
  // Frames go to consecutive numbers in the order of the calls, whatever the result.
  ++current;
  if (plSampWritten) *plSampWritten = lSamples;
  if (plBytesWritten) *plBytesWritten = cbBuffer;
  return hr;
}
