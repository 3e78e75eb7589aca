// CMVideoStream: the stream object of a 'vids' stream.
//
// Drawing (frames, thumbnail strips, the palette), the paste with its format check and
// conversion, and filter plug-in runs belong to this class too; until they are here, paste and
// conversion are the base's.
#pragma once

#include "engine/CMStream.h"

class CMVideoStream : public CMStream {
 public:
  CMVideoStream(LPCSTR lpszFileName, LONG lParam);
  explicit CMVideoStream(PAVISTREAM pStream);
  ~CMVideoStream() override;

  // Key frames, data rate and the stream's own quality.
  int InitSaveOptions() override;
};
