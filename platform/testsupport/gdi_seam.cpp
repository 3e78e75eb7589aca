/*
 * Attaches a draw log to one DC or to all of them and filters the records into text calls and
 * blits. The log lives inside the recording object, so each destructor detaches it before the log
 * goes away.
 */
#include "platform/testsupport/gdi_seam.h"

#include "platform/gdi/hooks.h"

namespace kv::test {

bool IsTextCall(DrawCall c) { return c == DrawCall::TextOut || c == DrawCall::ExtTextOut || c == DrawCall::DrawText; }
// Whatever is not a text call counts as a blit, so a new kind of call would land here unless
// IsTextCall names it.
bool IsBlitCall(DrawCall c) { return !IsTextCall(c); }

std::vector<DrawRecord> DrawLogView::Texts() const {
  std::vector<DrawRecord> out;
  for (DrawRecord& r : log_.Records())
    if (IsTextCall(r.call)) out.push_back(std::move(r));
  return out;
}

std::vector<DrawRecord> DrawLogView::Blits() const {
  std::vector<DrawRecord> out;
  for (DrawRecord& r : log_.Records())
    if (IsBlitCall(r.call)) out.push_back(std::move(r));
  return out;
}

RecordingDC::RecordingDC(int width, int height) : owned_(true) {
  // The screen DC serves only as the model for the memory DC and its bitmap.
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  hdc_ = CreateCompatibleDC(screen);
  bitmap_ = CreateCompatibleBitmap(screen, width, height);
  DeleteDC(screen);
  oldBitmap_ = SelectObject(hdc_, bitmap_);
  gdi::hooks::SetDrawLog(hdc_, &log_);
}

RecordingDC::RecordingDC(HDC existing) : hdc_(existing) { gdi::hooks::SetDrawLog(hdc_, &log_); }

RecordingDC::~RecordingDC() {
  // Detached first, so the clean-up below is not recorded; a borrowed DC then carries on without a
  // log.
  gdi::hooks::SetDrawLog(hdc_, nullptr);
  if (!owned_) return;
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(hdc_, oldBitmap_);
  DeleteDC(hdc_);
  DeleteObject(bitmap_);
}

ScopedDrawLog::ScopedDrawLog() { gdi::hooks::SetGlobalDrawLog(&log_); }
ScopedDrawLog::~ScopedDrawLog() { gdi::hooks::SetGlobalDrawLog(nullptr); }

size_t LiveGdiObjects() { return gdi::hooks::LiveObjectCount(); }

}  // namespace kv::test
