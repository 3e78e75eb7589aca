// The recording DC: text calls (string, position, rectangle) and blits (rectangles, raster
// operation) in the order they were made, while the DC draws as usual.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/screen/draw_log.h"

namespace kv::test {

using DrawRecord = screen::DrawRecord;
using DrawCall = screen::DrawCall;

bool IsTextCall(DrawCall c);  // TextOut, ExtTextOut, DrawText
bool IsBlitCall(DrawCall c);  // PatBlt, BitBlt, StretchBlt, SetDIBitsToDevice, StretchDIBits

class DrawLogView {
 public:
  std::vector<DrawRecord> Records() const { return log_.Records(); }
  std::vector<DrawRecord> Texts() const;
  std::vector<DrawRecord> Blits() const;
  void Clear() { log_.Clear(); }

 protected:
  screen::DrawLog log_;
};

// A memory DC with a bitmap compatible with the screen (width x height), or an existing DC, that
// records its calls.
class RecordingDC : public DrawLogView {
 public:
  RecordingDC(int width, int height);
  explicit RecordingDC(HDC existing);  // not owned; recording stops when this ends
  ~RecordingDC();
  RecordingDC(const RecordingDC&) = delete;
  RecordingDC& operator=(const RecordingDC&) = delete;
  HDC hdc() const { return hdc_; }

 private:
  HDC hdc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  bool owned_ = false;
};

// Records the calls of every DC (those the code under test makes for itself) while alive.
class ScopedDrawLog : public DrawLogView {
 public:
  ScopedDrawLog();
  ~ScopedDrawLog();
  ScopedDrawLog(const ScopedDrawLog&) = delete;
  ScopedDrawLog& operator=(const ScopedDrawLog&) = delete;
};

// Live GDI objects that are not stock objects, DCs included: compare before and after for leaks.
size_t LiveGdiObjects();

}  // namespace kv::test
