// CMClip: one AVI file open for editing. It holds one stream object per video and audio stream
// of the file, in the file's order, and fans every edit out over all of them through the AVI
// clipboard. Every operation answers a CLIPERR code.
//
// The whole-clip overview picture and saving through temporary files belong to this class too;
// they come with the drawing and the safe-saving code.
#pragma once

#include <vector>

#include "engine/CMStream.h"
#include "engine/cliperr.h"
#include "platform/avifile/avifile.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/afxcoll.h"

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
  int DrawOverview(HDC hdc, const RECT* lprcDst, const RECT* lprcClip, BOOL bRebuild);
  int BuildOverview(HDC hdc, SIZE size, BOOL bRebuild);
  // A copy of the palette becomes the overview palette.
  int SetOverviewPalette(HPALETTE hpal);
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
  int CutCopyRange(const CMTimeValue* pStart, const CMTimeValue* pLength, BOOL bCut);
  int InitVideoStreamInfo(AVISTREAMINFO* pInfo) const;
  int InitAudioStreamInfo(AVISTREAMINFO* pInfo) const;
  int SetDefaultVideoFormat(PAVISTREAM pStream) const;
  int SetDefaultAudioFormat(PAVISTREAM pStream) const;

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
  // Records the streams of a successful edit that took an undo copy.
  void Commit(const std::vector<EditStep>& steps);
  void ForgetStream(CMStream* pStream);

  // A GDI object deleted with its holder.
  struct GdiHolder {
    HGDIOBJ h = nullptr;
    ~GdiHolder() { Reset(); }
    void Reset(HGDIOBJ n = nullptr) {
      if (h) DeleteObject(h);
      h = n;
    }
  };
  GdiHolder m_Overview;         // the rendered overview bitmap
  SIZE m_OverviewSize{0, 0};    // its width and height
  GdiHolder m_OverviewPalette;  // a copy of the video palette made after rendering

  std::vector<CMStream*> m_LastEdit;  // the streams the last clip-wide edit took undo copies of
};
