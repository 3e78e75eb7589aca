/*
 * Draws DIBs with state that outlives a single call: one prepared format, its decoder, the last
 * decoded frame and the palettes. Draw runs Begin for a format unlike the prepared one, decodes a
 * compressed frame, fills in default sizes and hands an uncompressed image to Blit. Blit stretches
 * it straight onto the DC or, on a palette device, has BI_RGB colours turned into palette indices
 * first. End drops what belongs to the format, and Begin calls it before preparing the next one.
 */
#include "platform/vfw/drawdib_object.h"

#include <cstring>

#include "platform/vfw/dib_format.h"

namespace kv::vfw {
namespace {

bool OnPaletteDevice(HDC hdc) { return (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0; }

// Source rows for StretchDIBits count from the bottom of a bottom-up DIB.
int DibSourceY(const BITMAPINFOHEADER& h, int ys, int dys) {
  // With a height of 100, the 20 rows from row 10 start at 100 - (10 + 20) = 70 counted from the
  // bottom. A top-down DIB needs no change.
  return h.biHeight > 0 ? static_cast<int>(h.biHeight - (int64_t{ys} + dys)) : ys;
}

// Keeps the DC's stretching mode and palette as they were.
class DCStateGuard {
 public:
  explicit DCStateGuard(HDC hdc) : hdc_(hdc), mode_(SetStretchBltMode(hdc, COLORONCOLOR)) {}
  ~DCStateGuard() {
    // This also leaves the handle's own palette unselected, so End can delete it later.
    if (oldPalette_) SelectPalette(hdc_, oldPalette_, FALSE);
    if (mode_) SetStretchBltMode(hdc_, mode_);
  }
  DCStateGuard(const DCStateGuard&) = delete;
  DCStateGuard& operator=(const DCStateGuard&) = delete;
  void Select(HPALETTE hpal, bool background) {
    HPALETTE old = SelectPalette(hdc_, hpal, background ? TRUE : FALSE);
    // Only the first palette replaced is the DC's original, so a second Select must not overwrite
    // it.
    if (!oldPalette_) oldPalette_ = old;
    RealizePalette(hdc_);
  }

 private:
  HDC hdc_;
  int mode_;
  HPALETTE oldPalette_ = nullptr;
};

}  // namespace

DrawDibObject::~DrawDibObject() { End(); }

// Compressed frames of one format differ in biSizeImage only, which is their byte count.
bool DrawDibObject::IsPrepared(const BITMAPINFOHEADER& h) const {
  // The sizes are compared first because format_.size() bounds both memcmp calls below.
  if (format_.empty() || FormatSize(h) != format_.size()) return false;
  BITMAPINFOHEADER probe = h;
  // Begin stored this field as 0, so a 900-byte frame after a 1200-byte one still matches and
  // keeps its decoder.
  if (!IsUncompressed(probe)) probe.biSizeImage = 0;
  return std::memcmp(&probe, format_.data(), sizeof probe) == 0 &&
         std::memcmp(reinterpret_cast<const uint8_t*>(&h) + sizeof probe, format_.data() + sizeof probe,
                     format_.size() - sizeof probe) == 0;
}

bool DrawDibObject::Begin(HDC hdc, const BITMAPINFOHEADER* lpbi) {
  if (!IsUsableHeader(lpbi)) return false;
  // The old format goes before the new one is set up, so a decoder that fails to open leaves
  // nothing prepared. A header refused above leaves the old format in place.
  End();
  const auto* p = reinterpret_cast<const uint8_t*>(lpbi);
  std::vector<uint8_t> format(p, p + FormatSize(*lpbi));
  if (!IsUncompressed(*lpbi)) {
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
    h->biSizeImage = 0;
    decoder_ = codec::FrameDecoder::Open(h, format.size());
    if (!decoder_) return false;
    const BITMAPINFOHEADER* out = decoder_->Output();
    frame_.assign(out->biSizeImage, 0);
  }
  format_ = std::move(format);
  // Without a DC the palette is made later, when drawing or realising first needs it.
  if (hdc && OnPaletteDevice(hdc)) DrawingPalette();
  return true;
}

void DrawDibObject::End() {
  decoder_.reset();
  frame_.clear();
  format_.clear();
  if (ownPalette_) DeleteObject(ownPalette_);
  ownPalette_ = nullptr;
}

// The caller's palette wins. Otherwise one is made for the prepared format and reused until End;
// with nothing prepared the result is null.
HPALETTE DrawDibObject::DrawingPalette() {
  if (palette_) return palette_;
  if (!ownPalette_ && !format_.empty()) {
    const auto& h = *reinterpret_cast<const BITMAPINFOHEADER*>(format_.data());
    // A decoded frame shows the colours of the decoder's output.
    ownPalette_ = MakeOwnPalette(decoder_ ? *decoder_->Output() : h);
  }
  return ownPalette_;
}

bool DrawDibObject::Draw(HDC hdc, const BITMAPINFOHEADER* lpbi, const void* bits, DrawRequest r) {
  if (!hdc || !IsUsableHeader(lpbi)) return false;
  if (!IsPrepared(*lpbi) && !Begin(hdc, lpbi)) return false;
  // This uses the caller's header, before h moves to the decoder's output. A 40-byte header with
  // 256 colours puts the pixels at 40 + 1024 = 1064.
  if (!bits) bits = reinterpret_cast<const uint8_t*>(lpbi) + FormatSize(*lpbi);

  const BITMAPINFOHEADER* h = lpbi;
  if (decoder_) {
    // Decoding comes before the DDF_DONTDRAW test because a later frame may depend on this one
    // even when it is not shown.
    if (!decoder_->Decode(bits, lpbi->biSizeImage, !(r.flags & DDF_NOTKEYFRAME), frame_.data())) return false;
    h = decoder_->Output();
    bits = frame_.data();
  }
  if (r.flags & DDF_DONTDRAW) return true;

  // Source sizes are settled first, since the destination sizes default to them.
  if (r.dxs == -1) r.dxs = h->biWidth;
  if (r.dys == -1) r.dys = AbsHeight(*h);
  if (r.dx == -1) r.dx = r.dxs;
  if (r.dy == -1) r.dy = r.dys;
  return Blit(hdc, *h, bits, r);
}

bool DrawDibObject::Blit(HDC hdc, const BITMAPINFOHEADER& h, const void* bits, const DrawRequest& r) {
  const int ySrc = DibSourceY(h, r.ys, r.dys);
  // BI_BITFIELDS images take the direct path even on a palette device, as the mapper reads only
  // BI_RGB layouts.
  if (OnPaletteDevice(hdc) && h.biCompression == BI_RGB) return BlitThroughPalette(hdc, h, bits, r, ySrc);
  DCStateGuard guard(hdc);
  return StretchDIBits(hdc, r.x, r.y, r.dx, r.dy, r.xs, ySrc, r.dxs, r.dys, bits,
                       reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, SRCCOPY) != 0;
}

// On the palette device every colour becomes an entry of the drawing palette, which is realised
// first, and the pixels are drawn as indices into it (DIB_PAL_COLORS).
bool DrawDibObject::BlitThroughPalette(HDC hdc, const BITMAPINFOHEADER& h, const void* bits, const DrawRequest& r,
                                       int ySrc) {
  HPALETTE pal = DrawingPalette();
  // The palette is read before the guard exists, so a failure here leaves the DC untouched.
  if (!pal || !mapper_.Load(pal)) return false;
  DCStateGuard guard(hdc);
  guard.Select(pal, (r.flags & DDF_BACKGROUNDPAL) != 0);

  palInfo_.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(WORD), 0);
  auto* info = reinterpret_cast<BITMAPINFOHEADER*>(palInfo_.data());
  *info = h;
  // Only the first 40 bytes were copied and the index table follows them directly, so a longer
  // source header must not keep its own size.
  info->biSize = sizeof(BITMAPINFOHEADER);
  auto* table = reinterpret_cast<WORD*>(palInfo_.data() + sizeof(BITMAPINFOHEADER));
  const void* pixels = bits;
  if (h.biBitCount <= 8) {
    const RGBQUAD* colors = ColorTable(h);
    const int n = ColorCount(h);
    for (int i = 0; i < n; ++i)
      table[i] =
          mapper_.Nearest(uint32_t{colors[i].rgbRed} << 16 | uint32_t{colors[i].rgbGreen} << 8 | colors[i].rgbBlue);
  } else {
    // The rows keep their order and biHeight its sign, so ySrc stays valid for the converted
    // pixels.
    mapper_.ToIndices(h, bits, indices_);
    pixels = indices_.data();
    info->biBitCount = 8;
    info->biClrUsed = static_cast<DWORD>(mapper_.Size());
    info->biSizeImage = static_cast<DWORD>(indices_.size());
    for (int i = 0; i < mapper_.Size(); ++i) table[i] = static_cast<WORD>(i);
  }
  return StretchDIBits(hdc, r.x, r.y, r.dx, r.dy, r.xs, ySrc, r.dxs, r.dys, pixels,
                       reinterpret_cast<const BITMAPINFO*>(info), DIB_PAL_COLORS, SRCCOPY) != 0;
}

UINT DrawDibObject::Realize(HDC hdc, bool background) {
  if (!hdc || !OnPaletteDevice(hdc)) return 0;
  HPALETTE pal = DrawingPalette();
  if (!pal) return 0;
  HPALETTE old = SelectPalette(hdc, pal, background ? TRUE : FALSE);
  if (!old) return 0;
  UINT changed = RealizePalette(hdc);
  SelectPalette(hdc, old, FALSE);
  return changed;
}

}  // namespace kv::vfw
