// CMAudioStream: the stream object of an 'auds' stream. Its save options carry a copy of the
// stream's own format, which this class allocates and frees. It converts clipboard audio of
// another format before a paste, draws the waveform (directly or from a cached screen-wide
// bitmap) and applies an audio effect module to a range with undo.
#pragma once

#include "effects/common/effectinfo.h"
#include "engine/CMStream.h"
#include "platform/mfc/afxwin.h"

class CMAudioStream : public CMStream {
 public:
  CMAudioStream(LPCSTR lpszFileName, LONG lParam);
  explicit CMAudioStream(PAVISTREAM pStream);
  ~CMAudioStream() override;

  // Interleaving and the stream's own format.
  int InitSaveOptions() override;
  // The source converted into this stream's format through the ACM, into a new stream.
  int ConvertStream(PAVISTREAM pSource, PAVISTREAM* ppOut) override;

  // Draws the range (default: from the start, to the end) into the rectangle.
  int DrawWaveform(CDC* pDC, LPRECT lprc, BOOL bQuick, const CMTimeValue* pStart = nullptr,
                   const CMTimeValue* pLength = nullptr);
  // The whole stream stretched onto the rectangle from a bitmap drawn once at screen width.
  int DrawWaveformStrip(CDC* pDC, LPRECT lprc, BOOL bRebuild);

  static int GetEffectCount();
  static LONG GetEffectInfo(int index, EFFECTINFO* pInfo);
  // Applies effect `index` to the range (default: the whole stream). notify: the progress
  // message in the low word, its window in the high word. 2000 + the module's or host's code.
  int ApplyEffect(int index, DWORD dwNotify, WPARAM wParam, const CMTimeValue* pStart = nullptr,
                  const CMTimeValue* pLength = nullptr);

  static BOOL IsClipboardAudio();
  BOOL IsStereo() const;

 private:
  void FreeSaveFormat();
  int FirstAndCount(const CMTimeValue* pStart, const CMTimeValue* pLength, LONG* plFirst, LONG* plCount) const;
  int BuildWaveformBitmap(CDC* pDC, LPRECT lprc);

  CBitmap* m_pWaveform = nullptr;  // the cached screen-wide waveform, owned
  RECT m_rcWaveform{};             // (0, 0, screen width, height) of that bitmap
};
