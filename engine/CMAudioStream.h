// CMAudioStream: the stream object of an 'auds' stream. Its save options carry a copy of the
// stream's own format, which this class allocates and frees.
//
// Waveform drawing, the conversion of clipboard audio before a paste and audio effects belong
// to this class too; until they are here, conversion is the base's.
#pragma once

#include "engine/CMStream.h"

class CMAudioStream : public CMStream {
 public:
  CMAudioStream(LPCSTR lpszFileName, LONG lParam);
  explicit CMAudioStream(PAVISTREAM pStream);
  ~CMAudioStream() override;

  // Interleaving and the stream's own format.
  int InitSaveOptions() override;

 private:
  void FreeSaveFormat();
};
