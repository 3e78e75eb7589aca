/*
 * Presents numbered image files as an AVI file object. Open for reading scans the disk, makes one
 * video stream and loads frame 0, whose size then stands for the whole sequence; opening to write
 * or create leaves the streams to CreateStream. The file owns its streams through plain pointers,
 * while their AddRef and Release go to the file's count. A stream handed out therefore keeps the
 * file alive, and all of them are deleted together with it.
 */
#include "handlers/sequence/CSequenceFile.h"

#include <cstring>
#include <new>

#include "handlers/common/ComObject.h"
#include "handlers/common/ModuleString.h"
#include "handlers/sequence/CSequenceStream.h"
#include "handlers/sequence/sequence.h"

CSequenceFile::CSequenceFile() = default;

CSequenceFile::~CSequenceFile() {
  for (CSequenceStream* s : streams) delete s;
}

STDMETHODIMP CSequenceFile::QueryInterface(REFIID riid, LPVOID* ppv) {
  return kv::handler::QuerySelf<IAVIFile>(this, IID_IAVIFile, riid, ppv);
}

STDMETHODIMP_(ULONG) CSequenceFile::AddRef() { return refs.AddRef(); }

STDMETHODIMP_(ULONG) CSequenceFile::Release() {
  ULONG n = refs.Release();
  // The count is in a local because refs is gone once the object is deleted.
  if (n == 0) delete this;
  return n;
}

STDMETHODIMP CSequenceFile::Open(LPCSTR szFile, UINT openMode) {
  if (!fileName.empty()) return SEQUENCE_OPENED;
  if (!szFile || !*szFile) return AVIERR_BADPARAM;
  mode = openMode;
  // A nonempty fileName marks the object as opened. It is set before the pattern is built, so a
  // second Open gives SEQUENCE_OPENED even if this one fails.
  fileName = szFile;
  HRESULT hr = BuildNamePattern(fileName, name);
  if (FAILED(hr)) return hr;

  finfo.dwRate = 15;
  finfo.dwScale = 1;
  finfo.dwStreams = 0;
  finfo.dwWidth = 0;
  finfo.dwHeight = 0;
  kv::handler::ModuleString(IDS_FILETYPE, finfo.szFileType, sizeof finfo.szFileType);
  finfo.dwCaps = AVIFILECAPS_CANREAD | AVIFILECAPS_CANWRITE | AVIFILECAPS_ALLKEYFRAMES;

  // A new sequence: the caller creates the stream.
  if (openMode & (OF_READWRITE | OF_CREATE)) return AVIERR_OK;

  AVISTREAMINFO info{};
  info.fccType = streamtypeVIDEO;
  info.dwScale = 1;
  info.dwRate = 15;
  auto* stream = new (std::nothrow) CSequenceStream(this, info);
  if (!stream) return AVIERR_MEMORY;
  // From here on the destructor frees the stream, so the error returns below need no cleanup.
  streams.push_back(stream);
  finfo.dwStreams = 1;

  LONG firstNumber = 0;
  std::vector<std::string> files;
  LONG count = ScanSequence(name, firstNumber, files);
  finfo.dwLength = static_cast<DWORD>(count);
  if (count == 0) return AVIERR_FILEREAD;
  stream->SetFiles(firstNumber, std::move(files));
  if (!stream->MakeDib()) return AVIERR_MEMORY;
  // A failure here is returned only at the end, after the stream's information has been filled in.
  HRESULT loaded = stream->LoadFrame(0);

  CMDib& dib = *stream->dib;
  finfo.dwWidth = static_cast<DWORD>(dib.Width());
  finfo.dwHeight = static_cast<DWORD>(dib.Height());
  stream->sinfo.dwScale = 1;
  stream->sinfo.dwRate = 15;
  stream->sinfo.rcFrame = {0, 0, dib.Width(), dib.Height()};
  stream->sinfo.dwLength = static_cast<DWORD>(count);
  stream->sinfo.dwSuggestedBufferSize = dib.SizeImage();
  return loaded;
}

STDMETHODIMP CSequenceFile::Info(AVIFILEINFO* pfi, LONG lSize) {
  kv::avi::CopyFileInfo(pfi, finfo, lSize);
  return AVIERR_OK;
}

STDMETHODIMP CSequenceFile::GetStream(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) {
  if (!ppStream) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  if (lParam < 0) return AVIERR_UNSUPPORTED;
  CSequenceStream* found = nullptr;
  if (fccType == 0) {
    if (static_cast<size_t>(lParam) < streams.size()) found = streams[static_cast<size_t>(lParam)];
  } else {
    // The index counts only streams of the wanted type. With video, audio, video and lParam = 1,
    // the first video lowers index to 0, the audio stream leaves it alone, and the third stream is
    // found.
    LONG index = lParam;
    for (CSequenceStream* s : streams)
      if (s->sinfo.fccType == fccType && index-- == 0) {
        found = s;
        break;
      }
  }
  if (!found) return AVIERR_UNSUPPORTED;
  // This reference lands on the file and belongs to the caller, who gives it back with the
  // stream's Release.
  found->AddRef();
  *ppStream = found;
  return AVIERR_OK;
}

STDMETHODIMP CSequenceFile::CreateStream(PAVISTREAM* ppStream, AVISTREAMINFO* psi) {
  if (!ppStream) return AVIERR_BADPARAM;
  *ppStream = nullptr;
  if (!psi) return AVIERR_BADPARAM;
  if (streams.size() >= SEQUENCE_MAX_STREAMS) return AVIERR_MEMORY;
  auto* stream = new (std::nothrow) CSequenceStream(this, *psi);
  if (!stream) return AVIERR_MEMORY;
  streams.push_back(stream);
  finfo.dwStreams = static_cast<DWORD>(streams.size());
  // Only video streams get a DIB; the stream methods test for it or for the type before using it.
  if (psi->fccType == streamtypeVIDEO && !stream->MakeDib()) return AVIERR_MEMORY;  // the stream is kept
  stream->AddRef();
  *ppStream = stream;
  return AVIERR_OK;
}
