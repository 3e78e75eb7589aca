/*
 * Wraps one editable AVI stream and edits it by time ranges, keeping one other state for undo or
 * redo. Times are checked against the cached stream information and divided by the sample time to
 * give sample indexes, so RefreshInfo has to follow whatever replaces or changes the current
 * stream. Cut, delete and paste first call SaveUndo, then work on the clone it leaves as the
 * current stream; undo and redo swap the two pointers. Pieces reach the clipboard as one-stream
 * AVI files, and a paste reads them back from there.
 */
#include "engine/CMStream.h"

#include <cstring>
#include <utility>

namespace {

// Clears the caller's pointer as well, so a second release of the same variable does nothing.
void ReleaseStream(PAVISTREAM& pStream) {
  if (pStream) AVIStreamRelease(pStream);
  pStream = nullptr;
}

// The piece alone in a new file on the AVI clipboard.
int PutOnClipboard(PAVISTREAM pPiece) {
  PAVIFILE pFile = nullptr;
  int result = AVIMakeFileFromStreams(&pFile, 1, &pPiece) == AVIERR_OK && AVIPutFileOnClipboard(pFile) == AVIERR_OK
                   ? CLIPERR_OK
                   : CLIPERR_STREAMFAIL;
  if (pFile) AVIFileRelease(pFile);
  return result;
}

}  // namespace

CMStream::CMStream(LPCSTR lpszFileName, DWORD fccType, LONG lParam) {
  if (OpenFromFile(lpszFileName, fccType, lParam) != CLIPERR_OK) {
    Close();
    return;
  }
  // Virtual dispatch does not reach a derived class during base construction, so the qualified
  // call states that these are the base defaults.
  CMStream::InitSaveOptions();
  m_bOpen = TRUE;
}

CMStream::CMStream(PAVISTREAM pStream) {
  if (!pStream) return;
  if (CreateEditableStream(&m_pCurrent, pStream) != AVIERR_OK || !m_pCurrent) {
    m_pCurrent = nullptr;
    Close();
    return;
  }
  if (RefreshInfo() != CLIPERR_OK) {
    Close();
    return;
  }
  CMStream::InitSaveOptions();
  m_bOpen = TRUE;
}

CMStream::~CMStream() { Close(); }

int CMStream::InitSaveOptions() {
  m_SaveOptions = AVICOMPRESSOPTIONS{};
  return CLIPERR_OK;
}

int CMStream::ConvertStream(PAVISTREAM pSource, PAVISTREAM* ppOut) {
  if (!ppOut) return CLIPERR_STREAMFAIL;
  *ppOut = nullptr;
  if (!pSource || CreateEditableStream(ppOut, pSource) != AVIERR_OK || !*ppOut) {
    *ppOut = nullptr;
    return CLIPERR_STREAMFAIL;
  }
  return CLIPERR_OK;
}

int CMStream::Open(LPCSTR lpszFileName, DWORD fccType, LONG lParam) {
  // A stream already held would be overwritten and its reference lost, so Close has to come first.
  if (m_bOpen || m_pCurrent) return CLIPERR_BADFORMAT;
  int result = OpenFromFile(lpszFileName, fccType, lParam);
  if (result != CLIPERR_OK) {
    Close();
    return result;
  }
  m_bOpen = TRUE;
  return CLIPERR_OK;
}

// Can be called repeatedly and on a half-opened object, which is how the constructors and Open
// clean up after a failure.
int CMStream::Close() {
  if (m_SaveOptions.lpFormat || m_SaveOptions.lpParms) {
    LPAVICOMPRESSOPTIONS pOptions = &m_SaveOptions;
    AVISaveOptionsFree(1, &pOptions);
  }
  ReleaseStream(m_pCurrent);
  ReleaseStream(m_pUndo);
  m_bOpen = FALSE;
  return CLIPERR_OK;
}

int CMStream::OpenFromFile(LPCSTR lpszFileName, DWORD fccType, LONG lParam) {
  PAVISTREAM pFileStream = nullptr;
  HRESULT hr = AVIStreamOpenFromFile(&pFileStream, lpszFileName, fccType, lParam, OF_READ, nullptr);
  // AVIFile failures are passed on as the HRESULT cast to int, so callers compare with CLIPERR_OK
  // and cannot expect only CLIPERR codes.
  if (hr != AVIERR_OK) return static_cast<int>(hr);
  hr = CreateEditableStream(&m_pCurrent, pFileStream);
  // The editable stream keeps its own hold on its source, so this reference goes whether or not
  // the creation succeeded.
  AVIStreamRelease(pFileStream);
  if (hr != AVIERR_OK) {
    m_pCurrent = nullptr;
    return static_cast<int>(hr);
  }
  return RefreshInfo();
}

int CMStream::RefreshInfo() {
  if (!m_pCurrent) return CLIPERR_NOSTREAM;
  if (AVIStreamInfo(m_pCurrent, &m_Info, sizeof(m_Info)) != AVIERR_OK) return CLIPERR_STREAMFAIL;
  // Seconds per sample are dwScale / dwRate: 1001 and 30000 give 1001/30000 s, about 33.4 ms.
  m_SampleTime = CMTimeValue(static_cast<LONG>(m_Info.dwScale), static_cast<LONG>(m_Info.dwRate));
  return CLIPERR_OK;
}

int CMStream::GetStreamInfo(AVISTREAMINFO* pInfo) const {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pInfo) return CLIPERR_BADARG;
  *pInfo = m_Info;
  return CLIPERR_OK;
}

int CMStream::GetLength(CMTimeValue* pLength) const {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pLength) return CLIPERR_BADARG;
  *pLength = m_SampleTime * static_cast<LONG>(m_Info.dwLength);
  return CLIPERR_OK;
}

int CMStream::GetSampleTime(CMTimeValue* pSampleTime) const {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pSampleTime) return CLIPERR_BADARG;
  *pSampleTime = m_SampleTime;
  return CLIPERR_OK;
}

int CMStream::ReadFormat(LPVOID lpBuffer, LONG* plSize) const {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  HRESULT hr = AVIStreamReadFormat(m_pCurrent, AVIStreamStart(m_pCurrent), lpBuffer, plSize);
  if (hr == AVIERR_BUFFERTOOSMALL) return CLIPERR_FILEREAD;
  if (hr != AVIERR_OK) return CLIPERR_STREAMFAIL;
  return CLIPERR_OK;
}

// Without a length, the position may equal the end, which permits appending. With one, the range
// must be non-empty and finish inside the stream. For 100 samples, position 100 alone passes, 90
// with length 10 passes, and 90 with length 11 fails. A zero sample time is refused because
// CutCopy and Paste divide by it.
int CMStream::CheckRange(const CMTimeValue* pStart, const CMTimeValue* pLength) const {
  if (!m_pCurrent) return CLIPERR_NOSTREAM;
  const CMTimeValue zero;
  if (!pStart || m_SampleTime == zero) return CLIPERR_STREAMFAIL;
  const CMTimeValue end = m_SampleTime * static_cast<LONG>(m_Info.dwLength);
  if (*pStart < zero || *pStart > end) return CLIPERR_STREAMFAIL;
  if (!pLength) return CLIPERR_OK;
  if (*pLength <= zero || *pStart + *pLength > end) return CLIPERR_STREAMFAIL;
  return CLIPERR_OK;
}

// The clone is made before the older undo copy goes, so a failed clone changes nothing.
int CMStream::SaveUndo() {
  if (!m_pCurrent) return CLIPERR_STREAMFAIL;
  PAVISTREAM pClone = nullptr;
  if (EditStreamClone(m_pCurrent, &pClone) != AVIERR_OK || !pClone) return CLIPERR_STREAMFAIL;
  ReleaseStream(m_pUndo);
  // The original pointer becomes the undo state and the clone takes the edits. TookUndoSince
  // depends on this: it compares m_pUndo with the pointer that was current before the edit.
  m_pUndo = m_pCurrent;
  m_pCurrent = pClone;
  m_bUndoAvailable = TRUE;
  m_bRedoAvailable = FALSE;
  return CLIPERR_OK;
}

// Unlike Undo, this throws the edited stream away, so nothing remains to redo.
int CMStream::RestoreUndo() {
  if (!m_pUndo) return CLIPERR_STREAMFAIL;
  ReleaseStream(m_pCurrent);
  m_pCurrent = m_pUndo;
  m_pUndo = nullptr;
  m_bUndoAvailable = FALSE;
  m_bRedoAvailable = FALSE;
  RefreshInfo();
  return CLIPERR_OK;
}

// Does not check the range itself; callers run CheckRange first. They also release *ppPiece
// whatever the result.
int CMStream::CutCopy(const CMTimeValue* pStart, const CMTimeValue* pLength, PAVISTREAM* ppPiece, BOOL bCut) {
  if (!ppPiece) return CLIPERR_STREAMFAIL;
  *ppPiece = nullptr;
  if (!m_pCurrent) return CLIPERR_NOSTREAM;
  if (!pStart || !pLength) return CLIPERR_STREAMFAIL;
  // With samples of 1/25 s, a start of 2 s becomes index 50 and a length of 1 s becomes 25
  // samples.
  LONG lFirst = *pStart / m_SampleTime;
  LONG lCount = *pLength / m_SampleTime;
  HRESULT hr = bCut ? EditStreamCut(m_pCurrent, &lFirst, &lCount, ppPiece)
                    : EditStreamCopy(m_pCurrent, &lFirst, &lCount, ppPiece);
  if (hr != AVIERR_OK) {
    ReleaseStream(*ppPiece);
    return CLIPERR_STREAMFAIL;
  }
  // Only a cut changes the length, so a copy leaves the cached information alone.
  if (bCut && RefreshInfo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  return CLIPERR_OK;
}

int CMStream::CutWithUndo(const CMTimeValue* pStart, const CMTimeValue* pLength, PAVISTREAM* ppPiece) {
  *ppPiece = nullptr;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pStart || !pLength || CheckRange(pStart, pLength) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  if (SaveUndo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  // If the cut fails, the undo copy stays in place, so the caller can still go back with
  // RestoreUndo.
  return CutCopy(pStart, pLength, ppPiece, TRUE) == CLIPERR_OK ? CLIPERR_OK : CLIPERR_STREAMFAIL;
}

int CMStream::Delete(const CMTimeValue* pStart, const CMTimeValue* pLength) {
  PAVISTREAM pPiece = nullptr;
  const int result = CutWithUndo(pStart, pLength, &pPiece);
  ReleaseStream(pPiece);
  return result;
}

int CMStream::Undo() {
  if (!m_bOpen || !m_pCurrent) return CLIPERR_NOSTREAM;
  // The pointer is tested besides the flag because Close releases the undo stream without clearing
  // the flag.
  if (!m_bUndoAvailable || !m_pUndo) return CLIPERR_STREAMFAIL;
  std::swap(m_pCurrent, m_pUndo);
  if (RefreshInfo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  m_bUndoAvailable = FALSE;
  m_bRedoAvailable = TRUE;
  return CLIPERR_OK;
}

int CMStream::Redo() {
  if (!m_bOpen || !m_pCurrent) return CLIPERR_NOSTREAM;
  if (!m_bRedoAvailable || !m_pUndo) return CLIPERR_STREAMFAIL;
  std::swap(m_pCurrent, m_pUndo);
  if (RefreshInfo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  m_bUndoAvailable = TRUE;
  m_bRedoAvailable = FALSE;
  return CLIPERR_OK;
}

HRESULT CMStream::PasteStream(LONG lPos, PAVISTREAM pSource) {
  // EditStreamPaste writes the actual position and count back through its pointers; local copies
  // keep the caller's position intact for a second attempt.
  LONG lPastePos = lPos;
  LONG lPasted = 0;
  return EditStreamPaste(m_pCurrent, &lPastePos, &lPasted, pSource, AVIStreamStart(pSource), AVIStreamLength(pSource));
}

int CMStream::Paste(const CMTimeValue* pPosition, const CMTimeValue* pLength) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pPosition || CheckRange(pPosition, pLength) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  if (SaveUndo() != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  if (pLength) {
    PAVISTREAM pPiece = nullptr;
    int result = CutCopy(pPosition, pLength, &pPiece, TRUE);
    ReleaseStream(pPiece);
    if (result != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  }
  // The cut has closed the gap, so the same position is now the insertion point. Replacing samples
  // 90 to 99 of 100 leaves 90 samples, and index 90 appends.
  const LONG lPos = *pPosition / m_SampleTime;

  PAVIFILE pClipboard = nullptr;
  if (AVIGetFromClipboard(&pClipboard) != AVIERR_OK || !pClipboard) {
    if (pClipboard) AVIFileRelease(pClipboard);
    return CLIPERR_STREAMFAIL;
  }
  int result = CLIPERR_OK;
  AVIFILEINFO fileInfo{};
  if (AVIFileInfo(pClipboard, &fileInfo, sizeof(fileInfo)) != AVIERR_OK) result = CLIPERR_STREAMFAIL;
  for (LONG i = 0; result == CLIPERR_OK && i < static_cast<LONG>(fileInfo.dwStreams); i++) {
    PAVISTREAM pSource = nullptr;
    // Type 0 makes i count streams of every type, matching dwStreams; the type is compared below.
    if (AVIFileGetStream(pClipboard, &pSource, 0, i) != AVIERR_OK || !pSource) {
      result = CLIPERR_STREAMFAIL;
      break;
    }
    AVISTREAMINFO sourceInfo{};
    if (AVIStreamInfo(pSource, &sourceInfo, sizeof(sourceInfo)) != AVIERR_OK) {
      ReleaseStream(pSource);
      result = CLIPERR_STREAMFAIL;
      break;
    }
    if (sourceInfo.fccType != m_Info.fccType) {
      ReleaseStream(pSource);
      continue;
    }
    // The stream is pasted as it is first, and converted only if AVIFile refuses it. ConvertStream
    // is virtual, so a derived class decides how the formats are matched.
    if (PasteStream(lPos, pSource) != AVIERR_OK) {
      PAVISTREAM pConverted = nullptr;
      result = ConvertStream(pSource, &pConverted);
      if (result == CLIPERR_OK && PasteStream(lPos, pConverted) != AVIERR_OK) result = CLIPERR_STREAMFAIL;
      ReleaseStream(pConverted);
    }
    ReleaseStream(pSource);
    break;
  }
  AVIFileRelease(pClipboard);
  if (result == CLIPERR_OK && RefreshInfo() != CLIPERR_OK) result = CLIPERR_STREAMFAIL;
  return result;
}

int CMStream::CutToClipboard(const CMTimeValue* pStart, const CMTimeValue* pLength) {
  PAVISTREAM pPiece = nullptr;
  int result = CutWithUndo(pStart, pLength, &pPiece);
  // A clipboard failure does not reverse the cut; the undo copy still holds the earlier state.
  if (result == CLIPERR_OK) result = PutOnClipboard(pPiece);
  ReleaseStream(pPiece);
  return result;
}

// Takes no undo copy, since the stream is unchanged, and so leaves a pending redo usable.
int CMStream::CopyToClipboard(const CMTimeValue* pStart, const CMTimeValue* pLength) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  if (!pStart || !pLength || CheckRange(pStart, pLength) != CLIPERR_OK) return CLIPERR_STREAMFAIL;
  PAVISTREAM pPiece = nullptr;
  int result = CutCopy(pStart, pLength, &pPiece, FALSE) == CLIPERR_OK ? PutOnClipboard(pPiece) : CLIPERR_STREAMFAIL;
  ReleaseStream(pPiece);
  return result;
}

int CMStream::GetAVIStream(PAVISTREAM* ppStream, CString& strName) const {
  if (!m_bOpen || !m_pCurrent) return CLIPERR_NOSTREAM;
  if (!ppStream) return CLIPERR_BADARG;
  // The caller must release this reference. A later edit works on a clone, so the caller's pointer
  // keeps showing the state before that edit.
  AVIStreamAddRef(m_pCurrent);
  *ppStream = m_pCurrent;
  strName = CString(m_Info.szName, static_cast<int>(sizeof(m_Info.szName)));
  return CLIPERR_OK;
}

int CMStream::SetShowTime(BOOL bShow) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  // The field is a WORD, so a plain assignment would turn a nonzero value such as 0x10000 into 0.
  m_bShowTime = bShow ? TRUE : FALSE;
  return CLIPERR_OK;
}

int CMStream::SetShowFrameNumber(BOOL bShow) {
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  m_bShowFrameNumber = bShow ? TRUE : FALSE;
  return CLIPERR_OK;
}
