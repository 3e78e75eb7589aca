// CMClip: one AVI file open for editing. It holds one stream object per video and audio stream
// of the file, in the file's order, and fans every edit out over all of them through the AVI
// clipboard. Every operation answers a CLIPERR code.
//
// The whole-clip overview picture and saving through temporary files belong to this class too;
// they come with the drawing and the safe-saving code.
#pragma once

#include <functional>
#include <vector>

#include "engine/CMStream.h"
#include "engine/cliperr.h"
#include "platform/avifile/avifile.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxwin.h"

class CMClip : public CObject {
 public:
  CMClip(LPCSTR lpszPath, int* pResult);
  ~CMClip() override;

  int Open(LPCSTR lpszPath);
  int Close();

  // Queries.
  int GetStream(CMStream** ppStream, DWORD fccType, LONG lIndex);
  int GetFrameSize(DWORD* pdwSize) const;  // width in the low word, height in the high word
  int GetPathName(CString& strPath) const;
  // A new file of the current streams, for playing the edited clip; the receiver releases it.
  int MakeAVIFile(PAVIFILE* ppFile, CString& strPath);

  // The whole-clip overview, thumbnails above the waveform (CMClipOverview.cpp). It is rendered
  // again at every draw; the clip rectangle, when given, limits what is copied.
  int DrawOverview(CDC* pDC, const CRect* lprcDst, const CRect* lprcClip, BOOL bRebuild);
  int BuildOverview(CDC* pDC, CSize size, BOOL bRebuild);
  // A copy of the palette becomes the overview palette.
  int SetOverviewPalette(CPalette* pPalette);
  BOOL IsClipboardAVI() const;

  // Edits over all streams. Ranges are snapped to whole frames of the first video stream and
  // clamped to each stream; an edit that fails at any stream leaves every stream as it was.
  int Cut(const CMTimeValue* pStart, const CMTimeValue* pLength);
  int Copy(const CMTimeValue* pStart, const CMTimeValue* pLength);
  int Paste(const CMTimeValue* pPosition, const CMTimeValue* pLength);
  int Delete(const CMTimeValue* pStart, const CMTimeValue* pLength);
  // Undo and redo act on the streams that took an undo copy in the last clip-wide edit.
  int Undo();
  int Redo();
  int SetShowTime(BOOL bShow);
  int SetShowFrameNumber(BOOL bShow);

  // Saving.
  int AskSaveOptions(HWND hwndParent, BOOL* pbResult);
  // Saves through temporary files that replace the target only when complete (CMClipSave.cpp).
  int Save(LPCSTR lpszPath, AVISAVECALLBACK lpfnCallback);

  // Streams.
  int AddStream(CMStream** ppStream, DWORD fccType);
  int RemoveStream(DWORD fccType, LONG lIndex);
  int RemoveStreamObject(CMStream* pStream);

 protected:
  int OpenFile(LPCSTR lpszPath);
  int ClampRange(CMStream* pStream, CMTimeValue* pStart, CMTimeValue* pLength) const;
  int SnapToFrames(CMTimeValue* pStart, CMTimeValue* pLength) const;
  // Copies of the range snapped to frames: 8 when not open or the snap fails, 9 for a null pointer.
  int SnappedRange(const CMTimeValue* pStart, const CMTimeValue* pLength, CMTimeValue* pSnappedStart,
                   CMTimeValue* pSnappedLength) const;
  int CutCopyRange(const CMTimeValue* pStart, const CMTimeValue* pLength, BOOL bCut);
  int InitVideoStreamInfo(AVISTREAMINFO* pInfo) const;
  int InitAudioStreamInfo(AVISTREAMINFO* pInfo) const;
  int SetDefaultVideoFormat(PAVISTREAM pStream) const;
  int SetDefaultAudioFormat(PAVISTREAM pStream) const;

  // The array position of the index-th stream object of the type; -1 when there is none.
  int FindStream(DWORD fccType, LONG lIndex) const;
  CMStream* StreamAt(int nIndex) const { return static_cast<CMStream*>(m_Streams.GetAt(nIndex)); }

  PAVIFILE m_pFile = nullptr;
  CObArray m_Streams;  // CMVideoStream and CMAudioStream objects, owned
  WORD m_bOpen = FALSE;
  CString m_strPath;
  AVIFILEINFO m_FileInfo{};

 private:
  // The streams one clip-wide edit has changed so far, each with the state it started from.
  struct EditStep {
    CMStream* pStream;
    PAVISTREAM pBefore;
  };
  // Brings back the streams of a failed edit; the older clip-wide undo then no longer applies.
  void RollBack(std::vector<EditStep>& steps);
  // Runs one clip-wide edit over the streams in order, each with the range clamped to it, and
  // records each stream's state before in steps. The first failure (a null entry gives 15) stops
  // it and is the result.
  int EditStreams(const CMTimeValue& start, const CMTimeValue& length, std::vector<EditStep>& steps,
                  const std::function<int(CMStream*, CMTimeValue&, CMTimeValue&)>& edit);
  // All or nothing: a failed edit rolls its streams back, a successful one is recorded. The result.
  int EndEdit(std::vector<EditStep>& steps, int result);
  // Records the streams of a successful edit that took an undo copy.
  void Commit(const std::vector<EditStep>& steps);
  void ForgetStream(CMStream* pStream);
  // Undo or redo on the streams of the last clip-wide edit, in order; the first failure stops it.
  int SwitchLastEdit(int (CMStream::*pfnSwitch)());

  void DropOverviewBitmap();               // size back to 0 x 0
  void DeleteOverview();                   // the bitmap and the palette
  CBitmap* m_pOverview = nullptr;          // the rendered overview, owned
  CSize m_OverviewSize{0, 0};              // its width and height
  CPalette* m_pOverviewPalette = nullptr;  // a copy of the video palette made after rendering, owned

  std::vector<CMStream*> m_LastEdit;  // the streams the last clip-wide edit took undo copies of
};
