// The three pens of one drawing call: black for the left channel, red for the right one, blue for
// mono and merged traces. The blue pen starts selected; the DC's own pen comes back at the end.
#pragma once

#include "platform/gdi/gdi.h"

namespace wavepen {

class WavePens {
 public:
  explicit WavePens(HDC hdc);
  ~WavePens();
  WavePens(const WavePens&) = delete;
  WavePens& operator=(const WavePens&) = delete;

  void SelectBlack() { SelectObject(hdc_, black_); }
  void SelectBlue() { SelectObject(hdc_, blue_); }
  void SelectRed() { SelectObject(hdc_, red_); }

 private:
  HDC hdc_;
  HPEN black_, blue_, red_;
  HGDIOBJ old_;
};

}  // namespace wavepen
