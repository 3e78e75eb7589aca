// IAVIFile of a filmstrip.
#include <cstring>

#include "handlers/common/ModuleString.h"
#include "handlers/filmstrip/CAVIFile.h"
#include "handlers/filmstrip/dprintf.h"
#include "handlers/filmstrip/reelkit.h"
#include "platform/kernel/format.h"
#include "platform/kernel/misc.h"

namespace {

// The text after the last '/', '\' or ':'.
LPCSTR FileName(LPCSTR path) {
  // The name restarts after each separator, so "C:\clips\run.flm" gives "run.flm", and a path that
  // ends in a separator gives an empty name.
  LPCSTR name = path;
  for (LPCSTR p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  return name;
}

}  // namespace

STDMETHODIMP CAVIFile::CF::Open(LPCSTR szFile, UINT openMode) {
  CAVIFile* f = m_pAVIFile;
  if (!szFile) return AVIERR_BADPARAM;
  f->mode = openMode;
  f->dwFirstFrame = 0;
  // No frame number equals -1, so LoadFrame(0) below reads the new file instead of keeping a frame
  // left in dib by an earlier Open.
  f->lCurFrame = -1;

  std::memset(&f->sinfo, 0, sizeof f->sinfo);
  f->sinfo.fccType = streamtypeVIDEO;
  f->sinfo.dwScale = 1;
  f->sinfo.dwRate = 15;
  char format[64];
  kv::handler::ModuleString(IDS_STREAMNAME, format, sizeof format);
  // The stream's name is a description: a long file name is cut to fit it.
  kvsnprintf(f->sinfo.szName, sizeof f->sinfo.szName, format, FileName(szFile));

  std::memset(&f->finfo, 0, sizeof f->finfo);
  f->finfo.dwRate = 15;
  f->finfo.dwScale = 1;
  f->finfo.dwStreams = 1;
  kv::handler::ModuleString(IDS_FILETYPE, f->finfo.szFileType, sizeof f->finfo.szFileType);
  f->finfo.dwCaps = AVIFILECAPS_CANREAD | AVIFILECAPS_CANWRITE | AVIFILECAPS_ALLKEYFRAMES;

  dprintf("File being opened\n");

  if (openMode & OF_CREATE) {
    // There is no stream until CreateStream is called; GetStream answers REELKIT_NOSTREAM until
    // then.
    f->fStreamPresent = FALSE;
    // The new file has no trailer yet; closing writes one.
    if (!f->filmStrip.Open(szFile, MMIO_CREATE | MMIO_WRITE) && f->filmStrip.Error() == FSERR_OPEN)
      return AVIERR_FILEOPEN;
    return AVIERR_OK;
  }

  f->fStreamPresent = TRUE;
  // The system's own open-failure box is suppressed for this one open, then the process's earlier
  // mode is put back.
  UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  FilmStripHeader header;
  BOOL opened = f->filmStrip.Open(szFile, (openMode & (OF_WRITE | OF_READWRITE)) ? MMIO_READWRITE : MMIO_READ, header);
  SetErrorMode(previous);
  if (!opened) return f->filmStrip.Error() == FSERR_OPEN ? AVIERR_FILEOPEN : AVIERR_BADFORMAT;

  // Comes before the size fields because SizeImage is taken from the dib that it fills. A failure
  // is held back until the file and stream information is complete, then returned.
  HRESULT loaded = f->LoadFrame(0);
  f->sinfo.dwLength = f->finfo.dwLength = static_cast<DWORD>(header.NumFrames());
  f->finfo.dwSuggestedBufferSize = f->sinfo.dwSuggestedBufferSize = f->dib.SizeImage();
  f->finfo.dwWidth = static_cast<DWORD>(header.Width());
  f->finfo.dwHeight = static_cast<DWORD>(header.Height());
  f->sinfo.dwFlags = AVISTREAMINFO_FORMATCHANGES;
  f->sinfo.rcFrame = {0, 0, header.Width(), header.Height()};
  return loaded;
}

STDMETHODIMP CAVIFile::CF::Info(AVIFILEINFO* pfi, LONG lSize) {
  kv::avi::CopyFileInfo(pfi, m_pAVIFile->finfo, lSize);
  return AVIERR_OK;
}

STDMETHODIMP CAVIFile::CF::GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) {
  if (!ppStream) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  CAVIFile* f = m_pAVIFile;
  // A type of 0 accepts the video stream too, and 0 is the only valid index because there is one
  // stream.
  if (!f->fStreamPresent || lParam != 0 || (fccType != 0 && fccType != streamtypeVIDEO)) return REELKIT_NOSTREAM;
  // This counts on the controlling IUnknown, so a stream pointer keeps the whole file object
  // alive.
  f->m_AVIStream.AddRef();
  *ppStream = &f->m_AVIStream;
  return AVIERR_OK;
}

STDMETHODIMP CAVIFile::CF::CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) {
  if (!ppStream) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  CAVIFile* f = m_pAVIFile;
  // A filmstrip holds one video stream.
  if (f->fStreamPresent || !psi || psi->fccType != streamtypeVIDEO) return AVIERR_UNSUPPORTED;
  f->sinfo = *psi;
  // The caller's length is dropped: CS::Write takes dwStart + dwLength as the append position and
  // raises the length as frames arrive.
  f->sinfo.dwLength = 0;
  f->fStreamPresent = TRUE;
  f->m_AVIStream.AddRef();
  *ppStream = &f->m_AVIStream;
  return AVIERR_OK;
}
