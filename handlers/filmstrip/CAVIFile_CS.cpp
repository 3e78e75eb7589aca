// IAVIStream of a filmstrip: its one video stream.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "handlers/filmstrip/CAVIFile.h"
#include "handlers/filmstrip/dprintf.h"

STDMETHODIMP CAVIFile::CS::Info(AVISTREAMINFO* psi, LONG lSize) {
  kv::avi::CopyStreamInfo(psi, m_pAVIFile->sinfo, lSize);
  return AVIERR_OK;
}

// Every frame is a non-empty key frame.
STDMETHODIMP_(LONG) CAVIFile::CS::FindSample(LONG lPos, LONG) {
  return lPos >= 0 && static_cast<DWORD>(lPos) < m_pAVIFile->sinfo.dwLength ? lPos : -1;
}

STDMETHODIMP CAVIFile::CS::ReadFormat(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) {
  if (!lpcbFormat) return AVIERR_BADPARAM;
  CAVIFile* f = m_pAVIFile;
  // A file being written is not read back: its format is the one the stream was given.
  if (!(f->mode & OF_CREATE)) {
    HRESULT hr = f->LoadFrame(lPos);
    if (FAILED(hr)) return hr;
  }
  const LONG size = static_cast<LONG>(f->dib.SizeBitmapInfo());
  if (lpFormat && *lpcbFormat > 0 && f->dib.BitmapInfo())
    std::memcpy(lpFormat, f->dib.BitmapInfo(), static_cast<size_t>(std::min(*lpcbFormat, size)));
  *lpcbFormat = size;
  return AVIERR_OK;
}

STDMETHODIMP CAVIFile::CS::SetFormat(LONG, LPVOID lpFormat, LONG cbFormat) {
  CAVIFile* f = m_pAVIFile;
  const auto* bmi = static_cast<const BITMAPINFO*>(lpFormat);
  // Frames are stored as pixels: only uncompressed formats can be written.
  if (bmi && cbFormat >= static_cast<LONG>(sizeof(BITMAPINFOHEADER)) && bmi->bmiHeader.biCompression != BI_RGB)
    return AVIERR_UNSUPPORTED;
  f->lCurFrame = -1;  // dib no longer holds a frame of the file
  if (!bmi || cbFormat <= 0) return AVIERR_MEMORY;
  // A top-down format is kept in its bottom-up form; Write turns the frames over.
  std::vector<BYTE> format(static_cast<const BYTE*>(lpFormat), static_cast<const BYTE*>(lpFormat) + cbFormat);
  f->fTopDown = FALSE;
  if (format.size() >= sizeof(BITMAPINFOHEADER)) {
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
    if (h->biHeight < 0 && h->biHeight != INT32_MIN) {
      h->biHeight = -h->biHeight;
      f->fTopDown = TRUE;
    }
  }
  if (!f->dib.Size(reinterpret_cast<const BITMAPINFO*>(format.data()), static_cast<DWORD>(cbFormat)) || !f->dib.Valid())
    return AVIERR_MEMORY;
  f->finfo.dwWidth = static_cast<DWORD>(f->dib.Width());
  f->finfo.dwHeight = static_cast<DWORD>(f->dib.Height());
  f->sinfo.rcFrame = {0, 0, f->dib.Width(), f->dib.Height()};
  return AVIERR_OK;
}

STDMETHODIMP CAVIFile::CS::Read(LONG lStart, LONG, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes, LONG* plSamples) {
  CAVIFile* f = m_pAVIFile;
  if (plBytes) *plBytes = 0;
  if (plSamples) *plSamples = 0;
  if (lStart < 0 || static_cast<DWORD>(lStart) >= f->sinfo.dwLength) return AVIERR_OK;
  HRESULT hr = f->LoadFrame(lStart);
  if (FAILED(hr)) return hr;
  const DWORD image = f->dib.SizeImage();
  if (plBytes) *plBytes = static_cast<LONG>(image);
  if (!lpBuffer || cbBuffer == 0) {
    if (plSamples) *plSamples = 1;
    return AVIERR_OK;
  }
  if (cbBuffer < 0 || static_cast<DWORD>(cbBuffer) < image) return AVIERR_BUFFERTOOSMALL;
  const BYTE* bits = f->dib.Bitmap();
  if (!bits) return AVIERR_FILEREAD;  // no frame was ever loaded
  std::memcpy(lpBuffer, bits, image);
  if (plSamples) *plSamples = 1;
  return AVIERR_OK;
}

STDMETHODIMP CAVIFile::CS::Write(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags,
                                 LONG* plSampWritten, LONG* plBytesWritten) {
  CAVIFile* f = m_pAVIFile;
  if (plSampWritten) *plSampWritten = 0;
  if (plBytesWritten) *plBytesWritten = 0;
  if ((f->mode & (OF_WRITE | OF_READWRITE)) == 0) return AVIERR_READONLY;
  if (!f->dib.BitmapInfo()) return AVIERR_UNSUPPORTED;
  const LONG end = static_cast<LONG>(f->sinfo.dwStart + f->sinfo.dwLength);
  if (lStart < 0) lStart = end;
  if (lStart > end || lSamples != 1) return AVIERR_BADPARAM;
  if (!(dwFlags & AVIIF_KEYFRAME)) {
    dprintf("Tried to write a non-key frame to a DIB sequence!\n");
    return AVIERR_UNSUPPORTED;
  }
  // The frame is read in the stream's format: the buffer must hold all of it.
  if (!lpBuffer || cbBuffer < 0 || static_cast<DWORD>(cbBuffer) < f->dib.SizeImage()) return AVIERR_BADSIZE;
  HRESULT hr = f->WriteFrame(lStart, lpBuffer);
  if (FAILED(hr)) return hr;
  f->fDirty = TRUE;
  f->sinfo.dwLength = f->finfo.dwLength = std::max<DWORD>(f->sinfo.dwLength, static_cast<DWORD>(lStart + lSamples));
  f->finfo.dwSuggestedBufferSize = f->sinfo.dwSuggestedBufferSize =
      std::max<DWORD>(f->sinfo.dwSuggestedBufferSize, static_cast<DWORD>(cbBuffer));
  if (plSampWritten) *plSampWritten = lSamples;
  if (plBytesWritten) *plBytesWritten = cbBuffer;
  return AVIERR_OK;
}
