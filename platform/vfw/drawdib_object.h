// The object behind a drawing handle: the prepared format, its decompressor and the palettes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/vfw/drawdib.h"
#include "platform/vfw/palette_mapper.h"

namespace kv::vfw {

struct DrawRequest {
  int x, y, dx, dy;      // destination
  int xs, ys, dxs, dys;  // source, from the top-left pixel of the image
  UINT flags;
};

class DrawDibObject {
 public:
  DrawDibObject() = default;
  ~DrawDibObject();
  DrawDibObject(const DrawDibObject&) = delete;
  DrawDibObject& operator=(const DrawDibObject&) = delete;

  bool Begin(HDC hdc, const BITMAPINFOHEADER* lpbi);
  void End();
  bool Draw(HDC hdc, const BITMAPINFOHEADER* lpbi, const void* bits, DrawRequest r);
  UINT Realize(HDC hdc, bool background);
  void SetPalette(HPALETTE hpal) { palette_ = hpal; }
  HPALETTE GetPalette() const { return palette_ ? palette_ : ownPalette_; }

 private:
  bool IsPrepared(const BITMAPINFOHEADER& h) const;
  // The palette to draw with on the palette device, made for the prepared format if need be.
  HPALETTE DrawingPalette();
  // Draws an uncompressed DIB (the caller's, or a decoded frame).
  bool Blit(HDC hdc, const BITMAPINFOHEADER& h, const void* bits, const DrawRequest& r);
  bool BlitThroughPalette(HDC hdc, const BITMAPINFOHEADER& h, const void* bits, const DrawRequest& r, int ySrc);

  std::vector<uint8_t> format_;  // header and colour table of the prepared format
  std::unique_ptr<codec::FrameDecoder> decoder_;
  std::vector<uint8_t> frame_;  // the decoded pixels
  HPALETTE palette_ = nullptr;  // the caller's
  HPALETTE ownPalette_ = nullptr;
  PaletteMapper mapper_;
  std::vector<uint8_t> indices_;  // pixels as palette indices
  std::vector<uint8_t> palInfo_;  // an 8-bit header with a DIB_PAL_COLORS table
};

}  // namespace kv::vfw
