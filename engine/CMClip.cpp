/*
 * Opens an AVI file for reading, wraps its video and audio streams in stream objects and applies
 * queries, edits, undo and save choices across them. Cut, Copy, Paste and Delete share one path:
 * SnappedRange checks the arguments and snaps the range to frames, then EditStreams clamps it for
 * each stream and runs the edit there. EndEdit then commits or rolls back, except after a copy.
 * Commit fills m_LastEdit, which Undo and Redo replay, so a stream must leave that list before it
 * is deleted. Operations on the content need m_bOpen, which is set once OpenFile has succeeded.
 */
#include "engine/CMClip.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "engine/CMAudioStream.h"
#include "engine/CMVideoStream.h"
#include "platform/kernel/memory.h"

namespace {

// File-open failures and the codes they give.
struct OpenFailure {
  HRESULT hr;
  int code;
};
// OpenFile searches this table in order; an HRESULT that is not listed becomes CLIPERR_FAILED.
constexpr OpenFailure kOpenFailures[] = {
    {REGDB_E_CLASSNOTREG, CLIPERR_NOHANDLER}, {AVIERR_BADFORMAT, CLIPERR_BADFORMAT}, {AVIERR_MEMORY, CLIPERR_NOMEMORY},
    {AVIERR_FILEREAD, CLIPERR_FILEREAD},      {AVIERR_FILEOPEN, CLIPERR_FILEOPEN},
};

constexpr UINT kSaveOptionsFlags = ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_PREVIEW;
// GetFrameSize packs each side into a 16-bit word; this limit keeps both halves positive even when
// a caller reads them as signed.
constexpr LONG kMaxFrameSide = 32767;

// Defaults of a new video stream: 15 frames per second, 160 x 120 pixels of 8 bits over a grey ramp.
constexpr DWORD kVideoScale = 66666;
// AVI frame rate is rate divided by scale: 1000000 / 66666 gives about 15.
constexpr DWORD kVideoRate = 1000000;
// 10000 is the top of the AVI quality range.
constexpr DWORD kStreamQuality = 10000;
constexpr LONG kVideoWidth = 160;
constexpr LONG kVideoHeight = 120;
constexpr int kVideoColours = 256;
// 40 bytes of header plus 256 colours of 4 bytes each.
constexpr DWORD kVideoFormatSize = sizeof(BITMAPINFOHEADER) + kVideoColours * sizeof(RGBQUAD);  // 1064
// Defaults of a new audio stream: 8-bit mono PCM at 22050 samples per second.
constexpr DWORD kAudioRate = 22050;

// The entries start as null, and a count of 0 still allocates one, so a null result can only mean
// that memory ran out.
PAVISTREAM* NewStreamArray(int n) { return new (std::nothrow) PAVISTREAM[n > 0 ? n : 1](); }

// Writes "<path> <kind> #1" into the stream name; FALSE when it does not fit.
BOOL SetStreamName(AVISTREAMINFO* pInfo, const CString& strPath, LPCSTR lpszKind) {
  CString strName;
  strName.Format("%s %s #%d", static_cast<LPCSTR>(strPath), lpszKind, 1);
  // The length has to stay below the buffer size because the copy below takes length + 1 bytes,
  // terminator included. With the 64 characters of szName, a name of 63 fits and one of 64 is
  // refused.
  if (strName.GetLength() >= static_cast<int>(sizeof(pInfo->szName))) return FALSE;
  std::memcpy(pInfo->szName, static_cast<LPCSTR>(strName), static_cast<size_t>(strName.GetLength()) + 1);
  return TRUE;
}

}  // namespace

// A constructor has no return value, so the code goes out through pResult, which may be null.
// After a failure the object is left closed and Open can be tried on it again.
CMClip::CMClip(LPCSTR lpszPath, int* pResult) {
  int result = OpenFile(lpszPath);
  if (pResult) *pResult = result;
  if (result != CLIPERR_OK)
    Close();
  else
    m_bOpen = TRUE;
}

CMClip::~CMClip() { Close(); }

int CMClip::Open(LPCSTR lpszPath) {
  if (m_bOpen) return CLIPERR_ALREADYOPEN;
  int result = OpenFile(lpszPath);
  // OpenFile can fail with the file open and some streams already added; Close clears both away,
  // so the next Open starts from an empty clip.
  if (result != CLIPERR_OK)
    Close();
  else
    m_bOpen = TRUE;
  return result;
}

// Also cleans up after a half-finished OpenFile, so it must cope with a clip that was never marked
// open. With no file held it answers CLIPERR_OK.
int CMClip::Close() {
  DeleteOverview();
  while (m_Streams.GetSize() > 0) {
    CMStream* pStream = StreamAt(0);
    // The entry leaves the array before the object is deleted, so m_Streams never holds a dangling
    // pointer.
    m_Streams.RemoveAt(0);
    delete pStream;
  }
  // These pointers refer to the streams just deleted.
  m_LastEdit.clear();
  m_bOpen = FALSE;
  if (!m_pFile) return CLIPERR_OK;
  // The release returns the references still held on the file. Anything above 0 means someone else
  // keeps it open, which is reported as CLIPERR_CLOSEFAIL, though this clip lets go of its pointer
  // either way.
  ULONG nLeft = AVIFileRelease(m_pFile);
  m_pFile = nullptr;
  return nLeft != 0 ? CLIPERR_CLOSEFAIL : CLIPERR_OK;
}

// Fills m_pFile, m_strPath, m_FileInfo and m_Streams but leaves m_bOpen to the caller. On failure
// the caller has to call Close, because streams added before the failing one stay in the array.
int CMClip::OpenFile(LPCSTR lpszPath) {
  HRESULT hr = AVIFileOpen(&m_pFile, lpszPath, OF_READ, nullptr);
  if (hr != AVIERR_OK) {
    // Close releases any non-null m_pFile, so the pointer is cleared when the open failed.
    m_pFile = nullptr;
    for (const OpenFailure& failure : kOpenFailures)
      if (failure.hr == hr) return failure.code;
    return CLIPERR_FAILED;
  }
  m_strPath = lpszPath;
  if (AVIFileInfo(m_pFile, &m_FileInfo, sizeof(m_FileInfo)) != AVIERR_OK) {
    AVIFileRelease(m_pFile);
    m_pFile = nullptr;
    return CLIPERR_FAILED;
  }
  for (LONG i = 0; i < static_cast<LONG>(m_FileInfo.dwStreams); i++) {
    PAVISTREAM pAVIStream = nullptr;
    if (AVIFileGetStream(m_pFile, &pAVIStream, 0, i) != AVIERR_OK || !pAVIStream) return CLIPERR_FAILED;
    AVISTREAMINFO info{};
    if (AVIStreamInfo(pAVIStream, &info, sizeof(info)) != AVIERR_OK) {
      AVIStreamRelease(pAVIStream);
      return CLIPERR_FAILED;
    }
    CMStream* pStream = nullptr;
    if (info.fccType == streamtypeVIDEO)
      pStream = new (std::nothrow) CMVideoStream(pAVIStream);
    else if (info.fccType == streamtypeAUDIO)
      pStream = new (std::nothrow) CMAudioStream(pAVIStream);
    else {
      // Streams of other types, such as text, are skipped without an error. Positions in m_Streams
      // can therefore differ from the stream numbers in the file.
      AVIStreamRelease(pAVIStream);
      continue;
    }
    AVIStreamRelease(pAVIStream);  // the stream object keeps its own editable copy
    if (!pStream) return CLIPERR_FAILED;
    m_Streams.Add(pStream);
  }
  return CLIPERR_OK;
}

// lIndex counts from 0 among the streams of the given type only. With video, audio, audio in the
// array, audio index 1 gives position 2. Streams whose info cannot be read are not counted, and a
// negative index matches nothing.
int CMClip::FindStream(DWORD fccType, LONG lIndex) const {
  LONG lFound = 0;
  for (int i = 0; i < m_Streams.GetSize(); i++) {
    CMStream* pStream = StreamAt(i);
    AVISTREAMINFO info{};
    if (!pStream || pStream->GetStreamInfo(&info) != CLIPERR_OK || info.fccType != fccType) continue;
    if (lFound++ == lIndex) return i;
  }
  return -1;
}

// The pointer handed out still belongs to the clip: it ends with Close or with the removal of that
// stream. When no stream matches, *ppStream is set to null.
int CMClip::GetStream(CMStream** ppStream, DWORD fccType, LONG lIndex) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!ppStream) return CLIPERR_BADARG;
  const int i = FindStream(fccType, lIndex);
  *ppStream = i < 0 ? nullptr : StreamAt(i);
  return i < 0 ? CLIPERR_NOSTREAM : CLIPERR_OK;
}

// Works from the file info that OpenFile read, not from the stream objects. A frame of 160 x 120
// gives 120 * 65536 + 160 = 7864480.
int CMClip::GetFrameSize(DWORD* pdwSize) const {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!pdwSize) return CLIPERR_BADARG;
  if (m_FileInfo.dwWidth > static_cast<DWORD>(kMaxFrameSide) || m_FileInfo.dwHeight > static_cast<DWORD>(kMaxFrameSide))
    return CLIPERR_FAILED;
  *pdwSize = static_cast<DWORD>(MAKELONG(m_FileInfo.dwWidth, m_FileInfo.dwHeight));
  return CLIPERR_OK;
}

int CMClip::GetPathName(CString& strPath) const {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  strPath = m_strPath;
  return CLIPERR_OK;
}

int CMClip::MakeAVIFile(PAVIFILE* ppFile, CString& strPath) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!ppFile) return CLIPERR_BADARG;
  *ppFile = nullptr;
  const int nStreams = m_Streams.GetSize();
  std::unique_ptr<PAVISTREAM[]> streams(NewStreamArray(nStreams));
  if (!streams) return CLIPERR_NOMEMORY;
  int result = CLIPERR_OK;
  // Counts the references actually obtained, so that the release loop at the end frees exactly
  // those, also when a stream fails halfway.
  int nTaken = 0;
  for (int i = 0; i < nStreams; i++) {
    CMStream* pStream = StreamAt(i);
    CString strName;
    if (!pStream || pStream->GetAVIStream(&streams[nTaken], strName) != CLIPERR_OK) {
      result = CLIPERR_FAILED;
      break;
    }
    nTaken++;
  }
  if (result == CLIPERR_OK && AVIMakeFileFromStreams(ppFile, nTaken, streams.get()) != AVIERR_OK) {
    if (*ppFile) AVIFileRelease(*ppFile);
    *ppFile = nullptr;
    result = CLIPERR_FAILED;
  }
  // The references from GetAVIStream belong to this method and are dropped on success and failure
  // alike.
  for (int i = 0; i < nTaken; i++) AVIStreamRelease(streams[i]);
  if (result == CLIPERR_OK) strPath = m_strPath;
  return result;
}

BOOL CMClip::IsClipboardAVI() const {
  if (!m_bOpen) return FALSE;
  PAVIFILE pFile = nullptr;
  // The only way used here to test the clipboard is to fetch the file, so the fetched reference is
  // released again at once.
  if (AVIGetFromClipboard(&pFile) != AVIERR_OK || !pFile) return FALSE;
  AVIFileRelease(pFile);
  return TRUE;
}

// Moves the start into the stream first, then cuts the length to what is left after it. In a
// 10-second stream, start 8 and length 5 become 8 and 2; start 12 becomes 10 with length 0. A
// negative start becomes zero without shortening the length. Zeros are built with the value's own
// rate.
int CMClip::ClampRange(CMStream* pStream, CMTimeValue* pStart, CMTimeValue* pLength) const {
  CMTimeValue end;
  pStream->GetLength(&end);
  const CMTimeValue zero;
  if (*pStart < zero)
    *pStart = CMTimeValue(pStart->GetRate());
  else if (*pStart > end)
    *pStart = end;
  if (*pLength < zero)
    *pLength = CMTimeValue(pLength->GetRate());
  else if (*pStart + *pLength > end)
    *pLength = end - *pStart;
  return CLIPERR_OK;
}

// Snaps the start and the end, not the start and the length, so both edges lie on frame
// boundaries: a start at frame 3 and an end at frame 10 give a length of 7 frames. Without a video
// stream the range stays as it is.
int CMClip::SnapToFrames(CMTimeValue* pStart, CMTimeValue* pLength) const {
  CMStream* pVideo = nullptr;
  for (int i = 0; i < m_Streams.GetSize() && !pVideo; i++) {
    CMStream* pStream = StreamAt(i);
    if (!pStream) return CLIPERR_FAILED;
    AVISTREAMINFO info{};
    if (pStream->GetStreamInfo(&info) == CLIPERR_OK && info.fccType == streamtypeVIDEO) pVideo = pStream;
  }
  if (!pVideo) return CLIPERR_OK;
  CMTimeValue frame;
  pVideo->GetSampleTime(&frame);
  // The results of the frame arithmetic replace both values, so the caller's rates are noted here
  // and put back at the end.
  const LONG lStartRate = pStart->GetRate();
  const LONG lLengthRate = pLength->GetRate();
  const CMTimeValue end = *pStart + *pLength;
  const CMTimeValue start = frame * (*pStart / frame);
  *pLength = frame * (end / frame) - start;
  *pStart = start;
  pStart->SetRate(lStartRate);
  pLength->SetRate(lLengthRate);
  return CLIPERR_OK;
}

// Goes backwards through the steps and restores only streams that took an undo copy since their
// recorded state. If none did, m_LastEdit is kept and the previous edit can still be undone.
void CMClip::RollBack(std::vector<EditStep>& steps) {
  BOOL bChanged = FALSE;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (step->pStream->TookUndoSince(step->pBefore)) {
      step->pStream->RestoreUndo();
      bChanged = TRUE;
    }
  }
  if (bChanged) m_LastEdit.clear();
}

void CMClip::Commit(const std::vector<EditStep>& steps) {
  // Cleared even when no stream took an undo copy. After a successful edit that touched nothing,
  // such as a delete of length zero, Undo answers CLIPERR_FAILED.
  m_LastEdit.clear();
  for (const EditStep& step : steps)
    if (step.pStream->TookUndoSince(step.pBefore)) m_LastEdit.push_back(step.pStream);
}

void CMClip::ForgetStream(CMStream* pStream) {
  m_LastEdit.erase(std::remove(m_LastEdit.begin(), m_LastEdit.end(), pStream), m_LastEdit.end());
}

int CMClip::EditStreams(const CMTimeValue& start, const CMTimeValue& length, std::vector<EditStep>& steps,
                        const std::function<int(CMStream*, CMTimeValue&, CMTimeValue&)>& edit) {
  steps.reserve(static_cast<size_t>(m_Streams.GetSize()));
  for (int i = 0; i < m_Streams.GetSize(); i++) {
    CMStream* pStream = StreamAt(i);
    if (!pStream) return CLIPERR_FAILED;
    // Each stream gets fresh copies, so clamping to a short stream does not shorten the range for
    // the next one.
    CMTimeValue clampedStart = start;
    CMTimeValue clampedLength = length;
    ClampRange(pStream, &clampedStart, &clampedLength);
    // Recorded before the edit runs, so a stream that fails after taking its undo copy is already
    // in steps and RollBack can restore it.
    steps.push_back({pStream, pStream->GetEditState()});
    if (const int result = edit(pStream, clampedStart, clampedLength); result != CLIPERR_OK) return result;
  }
  return CLIPERR_OK;
}

int CMClip::EndEdit(std::vector<EditStep>& steps, int result) {
  if (result != CLIPERR_OK)
    RollBack(steps);
  else
    Commit(steps);
  return result;
}

// Collects one piece per stream, builds a file from the pieces and puts it on the clipboard. The
// range must already be snapped to frames.
int CMClip::CutCopyRange(const CMTimeValue* pStart, const CMTimeValue* pLength, BOOL bCut) {
  const int nStreams = m_Streams.GetSize();
  std::unique_ptr<PAVISTREAM[]> pieces(NewStreamArray(nStreams));
  if (!pieces) return CLIPERR_NOMEMORY;
  const CMTimeValue zero;
  int nPieces = 0;
  std::vector<EditStep> steps;
  int result = EditStreams(*pStart, *pLength, steps, [&](CMStream* pStream, CMTimeValue& start, CMTimeValue& length) {
    if (!pStream->IsOpen()) return CLIPERR_FAILED;
    // A stream that ends before the range gives no piece, so nPieces can be smaller than the
    // number of streams and serves as the index into pieces.
    if (length == zero) return CLIPERR_OK;
    // A cut needs the undo copy before the stream changes; RollBack and Commit both look for it.
    if (bCut && pStream->SaveUndo() != CLIPERR_OK) return CLIPERR_FAILED;
    if (pStream->CutCopy(&start, &length, &pieces[nPieces], bCut) != CLIPERR_OK) return CLIPERR_FAILED;
    nPieces++;
    return CLIPERR_OK;
  });
  // The clipboard is written only after every stream has succeeded and before EndEdit, so a
  // failure here also rolls the cut back.
  PAVIFILE pFile = nullptr;
  if (result == CLIPERR_OK &&
      (AVIMakeFileFromStreams(&pFile, nPieces, pieces.get()) != AVIERR_OK || AVIPutFileOnClipboard(pFile) != AVIERR_OK))
    result = CLIPERR_FAILED;
  for (int i = 0; i < nPieces; i++) AVIStreamRelease(pieces[i]);
  if (pFile) AVIFileRelease(pFile);
  // A copy changes no stream and keeps the last edit's undo.
  return bCut ? EndEdit(steps, result) : result;
}

int CMClip::SnappedRange(const CMTimeValue* pStart, const CMTimeValue* pLength, CMTimeValue* pSnappedStart,
                         CMTimeValue* pSnappedLength) const {
  // Paste passes a null position through to this check, which turns it into CLIPERR_BADARG.
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!pStart || !pLength) return CLIPERR_BADARG;
  *pSnappedStart = *pStart;
  *pSnappedLength = *pLength;
  return SnapToFrames(pSnappedStart, pSnappedLength) == CLIPERR_OK ? CLIPERR_OK : CLIPERR_NOTOPEN;
}

int CMClip::Cut(const CMTimeValue* pStart, const CMTimeValue* pLength) {
  CMTimeValue start, length;
  if (const int result = SnappedRange(pStart, pLength, &start, &length); result != CLIPERR_OK) return result;
  // Every failure of the cut itself, lack of memory included, reaches the caller as
  // CLIPERR_FAILED.
  return CutCopyRange(&start, &length, TRUE) == CLIPERR_OK ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::Copy(const CMTimeValue* pStart, const CMTimeValue* pLength) {
  CMTimeValue start, length;
  if (const int result = SnappedRange(pStart, pLength, &start, &length); result != CLIPERR_OK) return result;
  return CutCopyRange(&start, &length, FALSE) == CLIPERR_OK ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::Paste(const CMTimeValue* pPosition, const CMTimeValue* pLength) {
  // Rate 1 is only a filler for a null position, which SnappedRange then rejects.
  const CMTimeValue none(pPosition ? pPosition->GetRate() : 1);  // no length counts as zero
  CMTimeValue position, length;
  if (const int result = SnappedRange(pPosition, pLength ? pLength : &none, &position, &length); result != CLIPERR_OK)
    return result;
  const CMTimeValue zero;
  std::vector<EditStep> steps;
  const int result =
      EditStreams(position, length, steps, [&](CMStream* pStream, CMTimeValue& start, CMTimeValue& clamped) {
        // A clamped length of zero is passed on as null, the same as when the caller gave no
        // length. Size and temporary-file failures get codes of their own for pasting; the rest
        // become CLIPERR_FAILED.
        switch (pStream->Paste(&start, clamped == zero ? nullptr : &clamped)) {
          case CLIPERR_OK:
            return CLIPERR_OK;
          case CLIPERR_SIZEMISMATCH:
            return CLIPERR_PASTESIZE;
          case CLIPERR_TEMPFILE:
            return CLIPERR_PASTETEMP;
          default:
            return CLIPERR_FAILED;
        }
      });
  return EndEdit(steps, result);
}

int CMClip::Delete(const CMTimeValue* pStart, const CMTimeValue* pLength) {
  CMTimeValue start, length;
  if (const int result = SnappedRange(pStart, pLength, &start, &length); result != CLIPERR_OK) return result;
  const CMTimeValue zero;
  std::vector<EditStep> steps;
  // Unlike the cut, no SaveUndo is called here; EndEdit finds out through TookUndoSince which
  // streams took an undo copy during Delete.
  const int result = EditStreams(start, length, steps, [&](CMStream* pStream, CMTimeValue& first, CMTimeValue& count) {
    if (count == zero) return CLIPERR_OK;
    return pStream->Delete(&first, &count) == CLIPERR_OK ? CLIPERR_OK : CLIPERR_FAILED;
  });
  return EndEdit(steps, result);
}

// Undo and Redo differ only in the member function passed in. The list is left unchanged, so a
// Redo after an Undo reaches the same streams.
int CMClip::SwitchLastEdit(int (CMStream::*pfnSwitch)()) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (m_LastEdit.empty()) return CLIPERR_FAILED;
  for (CMStream* pStream : m_LastEdit)
    if ((pStream->*pfnSwitch)() != CLIPERR_OK) return CLIPERR_FAILED;
  return CLIPERR_OK;
}

int CMClip::Undo() { return SwitchLastEdit(&CMStream::Undo); }

int CMClip::Redo() { return SwitchLastEdit(&CMStream::Redo); }

int CMClip::SetShowTime(BOOL bShow) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  for (int i = 0; i < m_Streams.GetSize(); i++)
    if (CMStream* pStream = StreamAt(i)) pStream->SetShowTime(bShow);
  return CLIPERR_OK;
}

int CMClip::SetShowFrameNumber(BOOL bShow) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  for (int i = 0; i < m_Streams.GetSize(); i++)
    if (CMStream* pStream = StreamAt(i)) pStream->SetShowFrameNumber(bShow);
  return CLIPERR_OK;
}

// The return value tells whether the dialog could be shown; *pbResult tells whether the user
// confirmed it, so a cancel is CLIPERR_OK with FALSE. On an error *pbResult is not written.
int CMClip::AskSaveOptions(HWND hwndParent, BOOL* pbResult) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!pbResult) return CLIPERR_BADARG;
  const int nStreams = m_Streams.GetSize();
  if (nStreams == 0) {
    *pbResult = TRUE;  // nothing to choose
    return CLIPERR_OK;
  }
  std::unique_ptr<PAVISTREAM[]> streams(NewStreamArray(nStreams));
  std::unique_ptr<LPAVICOMPRESSOPTIONS[]> options(new (std::nothrow) LPAVICOMPRESSOPTIONS[nStreams]());
  if (!streams || !options) return CLIPERR_NOMEMORY;
  int result = CLIPERR_OK;
  int nTaken = 0;
  for (int i = 0; i < nStreams; i++) {
    CMStream* pStream = StreamAt(i);
    CString strName;
    if (!pStream || pStream->GetAVIStream(&streams[i], strName) != CLIPERR_OK) {
      result = CLIPERR_FAILED;
      break;
    }
    // This is the pointer the stream hands out, not a copy made here, so the dialog writes its
    // choices through it. Both arrays must use the same index for a stream.
    options[i] = pStream->GetSaveOptions();
    nTaken++;
  }
  if (result == CLIPERR_OK)
    *pbResult = AVISaveOptions(hwndParent, kSaveOptionsFlags, nStreams, streams.get(), options.get());
  for (int i = 0; i < nTaken; i++) AVIStreamRelease(streams[i]);
  return result;
}

int CMClip::InitVideoStreamInfo(AVISTREAMINFO* pInfo) const {
  *pInfo = AVISTREAMINFO{};
  pInfo->fccType = streamtypeVIDEO;
  pInfo->dwScale = kVideoScale;
  pInfo->dwRate = kVideoRate;
  pInfo->dwQuality = kStreamQuality;
  pInfo->rcFrame = RECT{0, 0, kVideoWidth, kVideoHeight};
  return SetStreamName(pInfo, m_strPath, "Video") ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::InitAudioStreamInfo(AVISTREAMINFO* pInfo) const {
  *pInfo = AVISTREAMINFO{};
  pInfo->fccType = streamtypeAUDIO;
  // With scale 1 the rate is the number of samples per second.
  pInfo->dwScale = 1;
  pInfo->dwRate = kAudioRate;
  pInfo->dwQuality = kStreamQuality;
  return SetStreamName(pInfo, m_strPath, "Audio") ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::SetDefaultVideoFormat(PAVISTREAM pStream) const {
  // GHND zeroes the block, so header fields not set below, such as biSizeImage, are 0.
  auto* pFormat = static_cast<BYTE*>(GlobalAllocPtr(GHND, kVideoFormatSize));
  if (!pFormat) return CLIPERR_NOMEMORY;
  auto* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(pFormat);
  pHeader->biSize = sizeof(BITMAPINFOHEADER);
  pHeader->biWidth = kVideoWidth;
  pHeader->biHeight = kVideoHeight;
  pHeader->biPlanes = 1;
  pHeader->biBitCount = 8;
  pHeader->biCompression = BI_RGB;
  pHeader->biClrUsed = kVideoColours;
  // The colour table follows the header directly. Entry i is the grey (i, i, i), so a pixel value
  // equals its brightness.
  auto* pColours = reinterpret_cast<RGBQUAD*>(pFormat + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < kVideoColours; i++) {
    const BYTE level = static_cast<BYTE>(i);
    pColours[i] = RGBQUAD{level, level, level, 0};
  }
  HRESULT hr = AVIStreamSetFormat(pStream, 0, pFormat, static_cast<LONG>(kVideoFormatSize));
  GlobalFreePtr(pFormat);
  return hr == AVIERR_OK ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::SetDefaultAudioFormat(PAVISTREAM pStream) const {
  PCMWAVEFORMAT format{};
  format.wf.wFormatTag = WAVE_FORMAT_PCM;
  format.wf.nChannels = 1;
  format.wf.nSamplesPerSec = kAudioRate;
  // Bytes per second are samples per second times block size: 22050 * 1. The block is 1 byte
  // because one channel of 8 bits needs no more; these fields must change together.
  format.wf.nAvgBytesPerSec = kAudioRate;
  format.wf.nBlockAlign = 1;
  format.wBitsPerSample = 8;
  HRESULT hr = AVIStreamSetFormat(pStream, 0, &format, sizeof(format));
  return hr == AVIERR_OK ? CLIPERR_OK : CLIPERR_FAILED;
}

// Creates the stream in the open file, gives it a default format and appends its object to
// m_Streams. The clip owns the object returned in *ppStream, which is null after a failure past
// the argument checks.
int CMClip::AddStream(CMStream** ppStream, DWORD fccType) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!ppStream) return CLIPERR_BADARG;
  *ppStream = nullptr;
  const BOOL bVideo = fccType == streamtypeVIDEO;
  if (!bVideo && fccType != streamtypeAUDIO) return CLIPERR_BADTYPE;
  AVISTREAMINFO info{};
  if ((bVideo ? InitVideoStreamInfo(&info) : InitAudioStreamInfo(&info)) != CLIPERR_OK) return CLIPERR_FAILED;
  PAVISTREAM pAVIStream = nullptr;
  if (AVIFileCreateStream(m_pFile, &pAVIStream, &info) != AVIERR_OK || !pAVIStream) return CLIPERR_FAILED;
  // The format has to be set before the stream object is constructed, since that object works on
  // its own copy of the stream.
  if ((bVideo ? SetDefaultVideoFormat(pAVIStream) : SetDefaultAudioFormat(pAVIStream)) != CLIPERR_OK) {
    AVIStreamRelease(pAVIStream);
    return CLIPERR_FAILED;
  }
  CMStream* pStream = bVideo ? static_cast<CMStream*>(new (std::nothrow) CMVideoStream(pAVIStream))
                             : static_cast<CMStream*>(new (std::nothrow) CMAudioStream(pAVIStream));
  AVIStreamRelease(pAVIStream);  // the stream object keeps its own editable copy
  if (!pStream) return CLIPERR_FAILED;
  m_Streams.Add(pStream);
  *ppStream = pStream;
  return CLIPERR_OK;
}

// A stream that does not exist is not an error here, whereas RemoveStreamObject answers
// CLIPERR_FAILED for an unknown pointer.
int CMClip::RemoveStream(DWORD fccType, LONG lIndex) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (const int i = FindStream(fccType, lIndex); i >= 0) {
    CMStream* pStream = StreamAt(i);
    m_Streams.RemoveAt(i);
    // Without this, the next Undo or Redo would call into the deleted stream.
    ForgetStream(pStream);
    delete pStream;
  }
  return CLIPERR_OK;
}

int CMClip::RemoveStreamObject(CMStream* pStream) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  for (int i = 0; i < m_Streams.GetSize(); i++) {
    // The argument is only compared until it matches an entry, so a pointer that is not in this
    // clip is never dereferenced.
    if (StreamAt(i) == pStream) {
      m_Streams.RemoveAt(i);
      ForgetStream(pStream);
      delete pStream;
      return CLIPERR_OK;
    }
  }
  return CLIPERR_FAILED;
}
