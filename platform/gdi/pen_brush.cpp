// Pens and brushes: creation and realisation for drawing.
#include <algorithm>
#include <cstring>

#include "platform/gdi/color.h"
#include "platform/gdi/draw.h"

using namespace kv::gdi;

namespace {

// Run lengths for one-pixel styled pens. Their sums become dashTotal, the length after which the
// pattern repeats: 24 for all but the dots, which repeat after 6.
constexpr uint8_t kDash[] = {18, 6};
constexpr uint8_t kDot[] = {3, 3};
constexpr uint8_t kDashDot[] = {9, 6, 3, 6};
constexpr uint8_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};

HBRUSH NewBrush(const LOGBRUSH& lb, std::shared_ptr<kv::screen::Surface> pattern = nullptr) {
  auto b = std::make_shared<BrushObject>();
  b->brush = lb;
  b->pattern = std::move(pattern);
  return MakeHandle<HBRUSH>(Insert(std::move(b)));
}

}  // namespace

namespace kv::gdi {

// Turns the DC's pen into values ready for one surface. The colours are in that surface's format,
// so the result must not be used on a surface of another. A missing pen counts as a null pen.
PenDraw RealizePen(const DCObject& dc, const screen::Surface& s) {
  PenDraw p;
  const PenObject* pen = dc.state.pen.object.get();
  UINT style = pen ? pen->pen.lopnStyle : PS_NULL;
  if (!pen || style == PS_NULL) {
    p.none = true;
    return p;
  }
  p.color = DeviceColor(dc, s, pen->pen.lopnColor);
  p.bk = DeviceColor(dc, s, dc.state.bkColor);
  p.opaqueGaps = dc.state.bkMode == OPAQUE;
  p.rop = Rop3FromRop2(dc.state.rop2);
  int w = pen->pen.lopnWidth.x;
  // Widths 0 and 1 mean one pixel whatever the scale. Wider pens are scaled and kept within 1 to
  // 1024, and one that scales down to 1 can still be dashed below.
  p.width = w <= 1 ? 1 : std::clamp(dc.ScaleWidthToDevice(w), 1, 1024);
  if (p.width == 1) {
    auto set = [&](const uint8_t* d, int n) {
      p.dashes = d;
      p.dashCount = n;
      p.dashTotal = 0;
      for (int i = 0; i < n; ++i) p.dashTotal += d[i];
    };
    switch (style) {
      case PS_DASH:
        set(kDash, 2);
        break;
      case PS_DOT:
        set(kDot, 2);
        break;
      case PS_DASHDOT:
        set(kDashDot, 4);
        break;
      case PS_DASHDOTDOT:
        set(kDashDotDot, 6);
        break;
      default:
        break;
    }
  }
  return p;
}

}  // namespace kv::gdi

KVAPI HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp || lp->lopnStyle > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_shared<PenObject>();
  p->pen = *lp;
  // A negative width becomes 0, which RealizePen draws as one pixel.
  if (p->pen.lopnWidth.x < 0) p->pen.lopnWidth.x = 0;
  p->pen.lopnWidth.y = 0;
  return MakeHandle<HPEN>(Insert(std::move(p)));
}

KVAPI HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < 0) return nullptr;
  LOGPEN lp{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&lp);
}

KVAPI HBRUSH CreateSolidBrush(COLORREF color) { return NewBrush(LOGBRUSH{BS_SOLID, color, 0}); }

KVAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  return NewBrush(LOGBRUSH{BS_HATCHED, color, hatch});
}

// Copies the top left 8 x 8 pixels at most, so the brush keeps its look when the bitmap is later
// drawn on or deleted. A 4 x 4 bitmap stays 4 x 4 here; RealizeBrush repeats it to fill the 8 x 8
// cell.
KVAPI HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = LookupBitmap(bitmap);
  if (!bm || !bm->surface || bm->surface->Width() < 1 || bm->surface->Height() < 1) return nullptr;
  const kv::screen::Surface& src = *bm->surface;
  auto copy = std::make_shared<kv::screen::Surface>(std::min(src.Width(), 8), std::min(src.Height(), 8), src.Format(),
                                                    src.Table());
  size_t bytes = static_cast<size_t>(copy->Width()) * copy->BytesPerPixel();
  // Row by row, since the two surfaces can differ in width and so in the distance between rows.
  for (int y = 0; y < copy->Height(); ++y) std::memcpy(copy->Row(y), src.Row(y), bytes);
  return NewBrush(LOGBRUSH{BS_PATTERN, 0, static_cast<INT_PTR>(HandleValue(bitmap))}, std::move(copy));
}

KVAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle
  // for BS_PATTERN. CreatePatternBrush stores the handle in the same way.
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
      return NewBrush(LOGBRUSH{BS_NULL, 0, 0});
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(MakeHandle<HBITMAP>(static_cast<uint32_t>(lb->lbHatch)));
    default:
      return nullptr;
  }
}
