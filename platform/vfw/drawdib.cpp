// The DrawDib calls over a table of drawing handles.
#include "platform/vfw/drawdib.h"

#include "platform/kernel/handle_table.h"
#include "platform/vfw/drawdib_object.h"

using kv::vfw::DrawDibObject;

namespace {

// The table is built on the first call and shared by every function here.
kv::HandleTable<DrawDibObject>& Handles() {
  static kv::HandleTable<DrawDibObject> table;
  return table;
}

// The calls below treat a null result as a bad handle and return FALSE, 0 or NULL without touching
// any object.
DrawDibObject* Lookup(HDRAWDIB hdd) { return Handles().Get(HandleToWord(hdd)); }

}  // namespace

KVAPI HDRAWDIB DrawDibOpen(void) { return WordToHandle<HDRAWDIB>(Handles().Insert(std::make_unique<DrawDibObject>())); }

KVAPI BOOL DrawDibClose(HDRAWDIB hdd) {
  if (!Lookup(hdd)) return FALSE;
  Handles().Remove(HandleToWord(hdd));
  return TRUE;
}

// The sizes and flags are ignored: only the format is prepared, and DrawDibDraw passes its own
// sizes each time.
KVAPI BOOL DrawDibBegin(HDRAWDIB hdd, HDC hdc, int, int, LPBITMAPINFOHEADER lpbi, int, int, UINT) {
  DrawDibObject* d = Lookup(hdd);
  return d && d->Begin(hdc, lpbi) ? TRUE : FALSE;
}

KVAPI BOOL DrawDibEnd(HDRAWDIB hdd) {
  DrawDibObject* d = Lookup(hdd);
  if (!d) return FALSE;
  // The handle stays open and keeps the caller's palette, so it can prepare another format.
  d->End();
  return TRUE;
}

KVAPI BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi,
                       LPVOID lpBits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT wFlags) {
  DrawDibObject* d = Lookup(hdd);
  if (!d) return FALSE;
  // The braces fill DrawRequest by position, so this order must match the struct: destination,
  // source, flags.
  return d->Draw(hdc, lpbi, lpBits, {xDst, yDst, dxDst, dyDst, xSrc, ySrc, dxSrc, dySrc, wFlags}) ? TRUE : FALSE;
}

KVAPI UINT DrawDibRealize(HDRAWDIB hdd, HDC hdc, BOOL fBackground) {
  DrawDibObject* d = Lookup(hdd);
  return d ? d->Realize(hdc, fBackground != FALSE) : 0;
}

KVAPI BOOL DrawDibSetPalette(HDRAWDIB hdd, HPALETTE hpal) {
  DrawDibObject* d = Lookup(hdd);
  if (!d) return FALSE;
  // Asking for zero entries returns the palette's entry count, so an empty palette is refused too.
  // A null palette skips the test.
  if (hpal && GetPaletteEntries(hpal, 0, 0, nullptr) == 0) return FALSE;  // not a live palette
  d->SetPalette(hpal);
  return TRUE;
}

KVAPI HPALETTE DrawDibGetPalette(HDRAWDIB hdd) {
  DrawDibObject* d = Lookup(hdd);
  return d ? d->GetPalette() : nullptr;
}
