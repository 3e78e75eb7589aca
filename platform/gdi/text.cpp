// TextOut, ExtTextOut and the text queries.
#include "platform/gdi/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/color.h"
#include "platform/gdi/raster.h"

namespace kv::gdi {

// A non-MM_TEXT map mode needs the logical height and width turned into device pixels before the
// face is looked up. Drawing and the text queries all come through here, so they measure the same
// face they draw.
std::shared_ptr<FontFace> FontFor(const DCObject& dc) {
  LOGFONT lf = dc.state.font ? dc.state.font->font : LOGFONT{};
  if (dc.state.mapMode != MM_TEXT) {
    int h = dc.ScaleHeightToDevice(std::abs(lf.lfHeight));
    // The sign has to survive scaling, since GDI reads a negative height as character height and a
    // positive one as cell height. A nonzero height never shrinks to 0, which would ask for the
    // default size: -12 that scales to 0 becomes -1.
    lf.lfHeight = lf.lfHeight < 0 ? -std::max(h, 1) : (lf.lfHeight > 0 ? std::max(h, 1) : 0);
    lf.lfWidth = lf.lfWidth > 0 ? std::max(dc.ScaleWidthToDevice(lf.lfWidth), 1) : 0;
  }
  return FontFace::For(lf);
}

int DrawTextRun(DCObject& dc, int x, int y, const char* text, int count, const TextRunOptions& o) {
  screen::Surface* s = dc.Target();
  std::shared_ptr<FontFace> face = FontFor(dc);
  const TEXTMETRIC& tm = face->Metrics();
  int width = 0;
  // The width is summed before the early return below, so a caller still gets the full advance
  // when nothing is drawn.
  for (int i = 0; i < count; ++i) width += o.dx ? o.dx[i] : face->GlyphFor(static_cast<uint8_t>(text[i])).advance;
  // Nothing can show from a reference point this far away (surfaces are at most 32767 pixels).
  constexpr int kFar = 1 << 30;
  if (!s || x < -kFar || x > kFar || y < -kFar || y > kFar || width > kFar) return width;

  // TA_CENTER contains the TA_RIGHT bit, so the masked value must be compared whole, not tested
  // bit by bit. With x = 100 and width = 30, left becomes 70 for right, 85 for centre and 100 for
  // left alignment.
  UINT h = o.align & (TA_CENTER);
  int left = h == TA_RIGHT ? x - width : h == TA_CENTER ? x - width / 2 : x;
  UINT v = o.align & TA_BASELINE;
  // With y = 50, ascent 12 and height 16, top is 38 for baseline, 34 for bottom and 50 for top
  // alignment.
  int top = v == TA_BASELINE ? y - tm.tmAscent : v == TA_BOTTOM ? y - tm.tmHeight : y;
  int baseline = top + tm.tmAscent;

  Region clip = dc.Clip();
  if (o.clip) clip = clip.Intersect(*o.clip);
  RECT cell{left, top, left + width, top + tm.tmHeight};
  // The background goes down before any glyph, otherwise it would cover the text.
  if (o.opaqueCell) FillRect(*s, clip, cell, 0xF0, SolidPattern(DeviceColor(dc, *s, dc.state.bkColor)));

  const uint32_t ink = DeviceColor(dc, *s, dc.state.textColor);
  const RECT box = clip.Box();
  int pen = left;
  for (int i = 0; i < count; ++i) {
    const Glyph& g = face->GlyphFor(static_cast<uint8_t>(text[i]));
    int gx = pen + g.left, gy = baseline - g.top;
    // Cheap rejection against the clip's bounding box; the exact shape of the region is applied
    // per span by ClipSpan.
    if (gx < box.right && gx + g.width > box.left && gy < box.bottom && gy + g.height > box.top) {
      for (int r = 0; r < g.height; ++r) {
        int yy = gy + r;
        if (yy < box.top || yy >= box.bottom) continue;
        const uint8_t* bits = g.bits.data() + static_cast<size_t>(r) * g.width;
        // Set pixels are gathered into runs so the region is consulted once per run. A row 0 1 1 0
        // 1 at gx = 10 gives the half-open spans 11 to 13 and 14 to 15.
        for (int c = 0; c < g.width;) {
          if (!bits[c]) {
            ++c;
            continue;
          }
          int c1 = c;
          while (c1 < g.width && bits[c1]) ++c1;
          clip.ClipSpan(yy, gx + c, gx + c1, [&](int a, int b) {
            for (int xx = a; xx < b; ++xx) s->Set(xx, yy, ink);
          });
          c = c1;
        }
      }
    }
    // The underline is drawn per character over its advance, not its glyph width, so neighbouring
    // pieces join without gaps, even under spaces.
    if (i == o.underlineIndex || tm.tmUnderlined) {
      int adv = o.dx ? o.dx[i] : g.advance;
      int uy = baseline + std::max(1, tm.tmDescent / 2);
      clip.ClipSpan(uy, pen, pen + adv, [&](int a, int b) {
        for (int xx = a; xx < b; ++xx) s->Set(xx, uy, ink);
      });
    }
    // This must pick the same advance as the width sum at the top, or the aligned left edge and
    // the returned width would no longer fit the glyphs.
    pen += o.dx ? o.dx[i] : g.advance;
  }
  if (tm.tmStruckOut) {
    // The line sits a third of the ascent above the baseline: 4 rows up for an ascent of 12.
    int sy = baseline - tm.tmAscent / 3;
    clip.ClipSpan(sy, left, left + width, [&](int a, int b) {
      for (int xx = a; xx < b; ++xx) s->Set(xx, sy, ink);
    });
  }
  RECT touched{left, top, left + width, top + tm.tmHeight};
  s->MarkDirty(touched);
  return width;
}

}  // namespace kv::gdi

using namespace kv::gdi;

namespace {

// Stores the call as the application made it, with logical coordinates. Null text is recorded as
// an empty string.
void LogText(DCObject& dc, HDC hdc, kv::screen::DrawCall call, int x, int y, const char* text, int count, UINT flags,
             const RECT* rect) {
  if (!Recording(dc)) return;
  kv::screen::DrawRecord r;
  r.call = call;
  r.text.assign(text ? text : "", text ? static_cast<size_t>(count) : 0);
  r.pos = POINT{x, y};
  r.flags = flags;
  if (rect) r.rect = *rect;
  Record(dc, HandleValue(hdc), std::move(r));
}

// The order matters: arguments are checked, the call is logged, the rectangle is filled, the text
// is drawn over it, and last the current position moves.
BOOL TextCall(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int count, const int* dx,
              kv::screen::DrawCall call) {
  auto dc = LookupDC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  LogText(*dc, hdc, call, x, y, text, count, options, rect);
  kv::screen::Surface* s = dc->Target();
  const bool updateCp = (dc->state.textAlign & TA_UPDATECP) != 0;
  // Under TA_UPDATECP the passed x and y are ignored and the text starts at the DC's current
  // position.
  POINT ref = updateCp ? dc->state.pos : POINT{x, y};
  RECT surfRect{};
  if (rect) surfRect = dc->LpRectToSurface(rect->left, rect->top, rect->right, rect->bottom);
  // The rectangle is filled even when count is 0, so a call with no text can serve as a plain
  // fill.
  if (s && rect && (options & ETO_OPAQUE))
    FillRect(*s, dc->Clip(), surfRect, 0xF0, SolidPattern(DeviceColor(*dc, *s, dc->state.bkColor)));
  std::vector<int> deviceDx;
  // DrawTextRun expects advances in device pixels, so each logical advance is converted on its
  // own.
  if (dx) {
    deviceDx.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) deviceDx[i] = dc->ScaleWidthToDevice(dx[i]);
  }
  TextRunOptions o;
  // Keeps the alignment bits only; TA_UPDATECP is dealt with here and not passed on.
  o.align = dc->state.textAlign & (TA_CENTER | TA_BASELINE);
  o.opaqueCell = dc->state.bkMode == OPAQUE;
  o.clip = rect && (options & ETO_CLIPPED) ? &surfRect : nullptr;
  o.dx = dx ? deviceDx.data() : nullptr;
  POINT p = dc->LpToSurface(ref);
  int width = count > 0 ? DrawTextRun(*dc, p.x, p.y, text, count, o) : 0;
  // The position is kept in logical units, so the device width is converted back. From x = 100
  // with a logical width of 30, left alignment moves it to 130 and right alignment to 70; centred
  // text leaves it alone. The sum is formed in 64 bits so it cannot overflow before Sat.
  if (updateCp) {
    int lw = dc->ScaleWidthToLogical(width);
    UINT h = dc->state.textAlign & TA_CENTER;
    if (h == TA_LEFT) dc->state.pos.x = Sat(int64_t{dc->state.pos.x} + lw);
    if (h == TA_RIGHT) dc->state.pos.x = Sat(int64_t{dc->state.pos.x} - lw);
  }
  return TRUE;
}

}  // namespace

KVAPI BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  return TextCall(hdc, x, y, 0, nullptr, text, count, nullptr, kv::screen::DrawCall::TextOut);
}

KVAPI BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
  // A larger count would turn negative in the cast to int.
  if (count > 0x7FFFFFFF) return FALSE;
  return TextCall(hdc, x, y, options, rect, text, static_cast<int>(count), dx, kv::screen::DrawCall::ExtTextOut);
}

// Empty text succeeds with a width of 0 and the font's full height.
KVAPI BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
  auto dc = LookupDC(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  std::shared_ptr<FontFace> face = FontFor(*dc);
  size->cx = dc->ScaleWidthToLogical(count > 0 ? face->Width(text, count) : 0);
  size->cy = dc->ScaleHeightToLogical(face->Metrics().tmHeight);
  return TRUE;
}

// Packs the width into the low word and the height into the high word, so 100 by 16 returns
// 0x00100064. Failure returns 0.
KVAPI DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
  SIZE s{0, 0};
  if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
  return static_cast<DWORD>(MAKELONG(s.cx, s.cy));
}

KVAPI BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  auto dc = LookupDC(hdc);
  if (!dc || !tm) return FALSE;
  *tm = FontFor(*dc)->Metrics();
  // The face was realised at device size, so its metrics go back to logical units, vertical ones
  // by the height scale and horizontal ones by the width scale.
  if (dc->state.mapMode != MM_TEXT) {
    for (int* v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
      *v = dc->ScaleHeightToLogical(*v);
    for (int* v : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth, &tm->tmOverhang}) *v = dc->ScaleWidthToLogical(*v);
  }
  return TRUE;
}

KVAPI int GetTextFace(HDC hdc, int count, LPSTR name) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  std::string face = FontFor(*dc)->Face();
  // A null buffer asks for the size, which includes the terminator, while a copy returns the
  // characters without it. For "Arial" the query gives 6, and count = 3 stores "Ar" and returns 2.
  if (!name) return static_cast<int>(face.size()) + 1;
  // Also keeps count - 1 below from wrapping to a huge size_t.
  if (count <= 0) return 0;
  size_t n = std::min(face.size(), static_cast<size_t>(count - 1));
  std::memcpy(name, face.data(), n);
  name[n] = 0;
  return static_cast<int>(n);
}

KVAPI HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto f = std::make_shared<FontObject>();
  f->font = *lf;
  // The caller's array may lack a terminator, so the stored copy gets one.
  f->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return MakeHandle<HFONT>(Insert(std::move(f)));
}

KVAPI HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCSTR faceName) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (faceName) {
    // The scan stops after LF_FACESIZE bytes, so the longest accepted name has LF_FACESIZE - 1.
    // The zeroed LOGFONT supplies its terminator.
    size_t n = strnlen(faceName, LF_FACESIZE);
    if (n >= LF_FACESIZE) return nullptr;  // a face name that does not fit is refused, not cut short
    std::memcpy(lf.lfFaceName, faceName, n);
  }
  return CreateFontIndirect(&lf);
}
