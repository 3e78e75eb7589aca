// CMStream: the base of the engine's stream objects. It wraps one editable AVI stream, keeps one
// undo copy of it, caches the stream's information and the duration of one sample, holds the
// stream's save options, and edits ranges given as time values.
#pragma once

#include "engine/CMTimeValue.h"
#include "engine/cliperr.h"
#include "platform/avifile/avifile.h"
#include "platform/mfc/afx.h"

class CMStream : public CObject {
 public:
  // Opens stream lParam of type fccType of the file through a new editable stream.
  CMStream(LPCSTR lpszFileName, DWORD fccType, LONG lParam);
  // Edits a copy of the given stream, which stays the caller's. A null stream leaves the object
  // closed.
  explicit CMStream(PAVISTREAM pStream);
  ~CMStream() override;

  // Virtual operations, in slot order.
  // Sets the default save options: all zero here.
  virtual int InitSaveOptions();
  // Brings a stream of another format into this stream's format for a paste; the new stream
  // belongs to the caller. Here: an editable stream of the source.
  virtual int ConvertStream(PAVISTREAM pSource, PAVISTREAM* ppOut);
  // Inserts the clipboard's first stream of this type at the position, replacing the range of
  // the given length first when there is one.
  virtual int Paste(const CMTimeValue* pPosition, const CMTimeValue* pLength);

  int Open(LPCSTR lpszFileName, DWORD fccType, LONG lParam);
  int Close();
  int RefreshInfo();
  int GetStreamInfo(AVISTREAMINFO* pInfo) const;
  int GetLength(CMTimeValue* pLength) const;
  int GetSampleTime(CMTimeValue* pSampleTime) const;
  int ReadFormat(LPVOID lpBuffer, LONG* plSize) const;
  int CheckRange(const CMTimeValue* pStart, const CMTimeValue* pLength) const;
  int SaveUndo();
  int RestoreUndo();
  int CutCopy(const CMTimeValue* pStart, const CMTimeValue* pLength, PAVISTREAM* ppPiece, BOOL bCut);
  int Delete(const CMTimeValue* pStart, const CMTimeValue* pLength);
  int Undo();
  int Redo();
  int CutToClipboard(const CMTimeValue* pStart, const CMTimeValue* pLength);
  int CopyToClipboard(const CMTimeValue* pStart, const CMTimeValue* pLength);
  // The current stream with one more reference, and its name.
  int GetAVIStream(PAVISTREAM* ppStream, CString& strName) const;
  int SetShowTime(BOOL bShow);
  int SetShowFrameNumber(BOOL bShow);

  BOOL IsOpen() const { return m_bOpen; }
  BOOL IsUndoAvailable() const { return m_bUndoAvailable; }
  BOOL IsRedoAvailable() const { return m_bRedoAvailable; }
  // The record handed to AVISaveOptions and AVISaveV.
  AVICOMPRESSOPTIONS* GetSaveOptions() { return &m_SaveOptions; }

  // An edit that may take an undo copy starts from the state this returns; TookUndoSince tells
  // afterwards whether the edit took one (and left it in place), so that a clip-wide edit can
  // bring back exactly the streams it changed.
  PAVISTREAM GetEditState() const { return m_pCurrent; }
  BOOL TookUndoSince(PAVISTREAM pBefore) const { return m_bUndoAvailable && m_pUndo != nullptr && m_pUndo == pBefore; }

 protected:
  int OpenFromFile(LPCSTR lpszFileName, DWORD fccType, LONG lParam);
  // Pastes the whole of pSource into the current stream at the sample index lPos.
  HRESULT PasteStream(LONG lPos, PAVISTREAM pSource);
  // Takes an undo copy and cuts the checked range out into *ppPiece (null on failure): 1 when not
  // open, 10 for any other failure.
  int CutWithUndo(const CMTimeValue* pStart, const CMTimeValue* pLength, PAVISTREAM* ppPiece);

  PAVISTREAM m_pCurrent = nullptr;  // the editable stream that edits work on
  PAVISTREAM m_pUndo = nullptr;     // the kept other state for undo or redo
  AVICOMPRESSOPTIONS m_SaveOptions{};
  AVISTREAMINFO m_Info{};
  WORD m_bShowTime = FALSE;
  WORD m_bShowFrameNumber = FALSE;
  WORD m_bOpen = FALSE;
  WORD m_bUndoAvailable = FALSE;
  WORD m_bRedoAvailable = FALSE;
  CMTimeValue m_SampleTime;  // dwScale units at rate dwRate
};
