// CMClip::Save: every stream through AVISaveV into a temporary file set in the target's folder;
// only a complete save replaces the target, and then the clip opens again from the saved file.
#include <memory>
#include <new>

#include "engine/CMClip.h"
#include "engine/CMTempFileSet.h"

namespace {

// The save in progress on this thread: its file set and the caller's callback. Every progress
// step hands what is written so far to the disk, so the flush before the rename overlaps the save.
struct SaveInProgress {
  CMTempFileSet* pSet;
  AVISAVECALLBACK lpfnCallback;
};
thread_local SaveInProgress* t_pSave = nullptr;

LONG CALLBACK SaveStep(int nPercent) {
  t_pSave->pSet->WriteBehind();
  return t_pSave->lpfnCallback ? t_pSave->lpfnCallback(nPercent) : 0;
}

class ScopedSave {
 public:
  ScopedSave(CMTempFileSet* pSet, AVISAVECALLBACK lpfnCallback) : m_Save{pSet, lpfnCallback}, m_pOuter(t_pSave) {
    t_pSave = &m_Save;
  }
  ~ScopedSave() { t_pSave = m_pOuter; }
  ScopedSave(const ScopedSave&) = delete;
  ScopedSave& operator=(const ScopedSave&) = delete;

 private:
  SaveInProgress m_Save;
  SaveInProgress* m_pOuter;
};

}  // namespace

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
  if (nTaken == nStreams) {
    ScopedSave save(&set, lpfnCallback);
    hr = AVISaveV(strTemp, nullptr, SaveStep, nStreams, streams.get(), options.get());
  }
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
