// CMClip::Save: every stream through AVISaveV into a temporary file set in the target's folder;
// only a complete save replaces the target, and then the clip opens again from the saved file.
#include <memory>
#include <new>

#include "engine/CMClip.h"
#include "engine/CMTempFileSet.h"

int CMClip::Save(LPCSTR lpszPath, AVISAVECALLBACK lpfnCallback) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  const int nStreams = m_Streams.GetSize();
  if (nStreams == 0) return CLIPERR_OK;
  if (!lpszPath) return CLIPERR_BADARG;

  CMTempFileSet set;
  CString strTemp = set.Begin(lpszPath);
  if (strTemp.IsEmpty()) return CLIPERR_FAILED;

  std::unique_ptr<PAVISTREAM[]> streams(new (std::nothrow) PAVISTREAM[nStreams]());
  std::unique_ptr<LPAVICOMPRESSOPTIONS[]> options(new (std::nothrow) LPAVICOMPRESSOPTIONS[nStreams]());
  if (!streams || !options) return CLIPERR_NOMEMORY;
  int nTaken = 0;
  for (int i = 0; i < nStreams; i++) {
    CMStream* pStream = StreamAt(i);
    CString strName;
    if (!pStream || pStream->GetAVIStream(&streams[i], strName) != CLIPERR_OK) break;
    options[i] = pStream->GetSaveOptions();
    nTaken++;
  }
  HRESULT hr = AVIERR_ERROR;
  if (nTaken == nStreams) hr = AVISaveV(strTemp, nullptr, lpfnCallback, nStreams, streams.get(), options.get());
  for (int i = 0; i < nTaken; i++) AVIStreamRelease(streams[i]);

  if (hr == AVIERR_USERABORT) {
    set.Discard();
    return CLIPERR_STREAMFAIL;
  }
  if (hr != AVIERR_OK) return CLIPERR_FAILED;  // the set removes its files as it goes

  // The target is replaced while the clip is still open (a rename replaces an open file), so a
  // replace that fails leaves the clip on its edits rather than on a temporary file.
  if (!set.Commit()) return CLIPERR_FAILED;
  Close();
  m_strPath = set.GetFinalPath();
  return Open(set.GetFinalPath());
}
