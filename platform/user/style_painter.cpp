/*
 * Draws the parts of controls and window frames out of filled rectangles. Lines, frames, bevels
 * and arrow glyphs end in one Fill helper, which takes a system colour index and looks up the
 * brush for it. The larger parts work from the outside in: they draw an outline or bevel, shrink
 * the rectangle and go on with the inside, and several return it so that the caller knows where
 * content goes. Nothing is remembered between calls, so a part is redrawn by calling its function
 * again.
 */
#include "platform/user/style_painter.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"

namespace kv::user::style {
namespace {

// Rectangles are half-open, so the right and bottom coordinates are not painted. An empty or
// inverted one draws nothing, which lets callers pass zero-width spans unchecked. The brush
// belongs to the system, so it is not deleted here.
void Fill(HDC hdc, int l, int t, int r, int b, int colorIndex) {
  if (l >= r || t >= b) return;
  RECT rc{l, t, r, b};
  FillRect(hdc, &rc, GetSysColorBrush(colorIndex));
}

constexpr int kBlack = COLOR_WINDOWFRAME;
constexpr int kFace = COLOR_BTNFACE;
constexpr int kShadow = COLOR_BTNSHADOW;
constexpr int kLight = COLOR_BTNHIGHLIGHT;

}  // namespace

void FillFace(HDC hdc, const RECT& r) { Fill(hdc, r.left, r.top, r.right, r.bottom, kFace); }

void HLine(HDC hdc, int x0, int x1, int y, int colorIndex) { Fill(hdc, x0, y, x1, y + 1, colorIndex); }

void VLine(HDC hdc, int x, int y0, int y1, int colorIndex) { Fill(hdc, x, y0, x + 1, y1, colorIndex); }

void Frame(HDC hdc, const RECT& r, int colorIndex) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HLine(hdc, r.left, r.right, r.top, colorIndex);
  HLine(hdc, r.left, r.right, r.bottom - 1, colorIndex);
  VLine(hdc, r.left, r.top, r.bottom, colorIndex);
  VLine(hdc, r.right - 1, r.top, r.bottom, colorIndex);
}

// Each ring draws its top and left lines one pixel short, then the bottom and right lines at full
// length, so the top-right and bottom-left corner pixels take the bottom-right colour. A rectangle
// 0,0,20,10 at depth 2 returns 2,2,18,8; the loop ends early once a side is one pixel or less.
RECT Bevel(HDC hdc, const RECT& r, bool raised, int depth) {
  RECT in = r;
  int tl = raised ? kLight : kShadow, br = raised ? kShadow : kLight;
  for (int i = 0; i < depth && in.right - in.left > 1 && in.bottom - in.top > 1; ++i) {
    HLine(hdc, in.left, in.right - 1, in.top, tl);
    VLine(hdc, in.left, in.top, in.bottom - 1, tl);
    HLine(hdc, in.left, in.right, in.bottom - 1, br);
    VLine(hdc, in.right - 1, in.top, in.bottom, br);
    in = RECT{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
  }
  return in;
}

// The returned rectangle moves the caption by its centre. For 0,0,50,20 without the default line,
// raised gives 3,3,47,17 with centre 25,10, and pressed gives 3,3,49,19 with centre 26,11.
RECT PushButton(HDC hdc, const RECT& r, bool pressed, bool isDefault) {
  RECT in = r;
  int outline = isDefault ? 2 : 1;
  for (int i = 0; i < outline && in.right - in.left > 2 && in.bottom - in.top > 2; ++i) {
    // The outer line leaves out its corner pixels, as the classic button does.
    int c = i == 0 ? 1 : 0;
    HLine(hdc, in.left + c, in.right - c, in.top, kBlack);
    HLine(hdc, in.left + c, in.right - c, in.bottom - 1, kBlack);
    VLine(hdc, in.left, in.top + c, in.bottom - c, kBlack);
    VLine(hdc, in.right - 1, in.top + c, in.bottom - c, kBlack);
    in = RECT{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
  }
  if (pressed) {
    HLine(hdc, in.left, in.right, in.top, kShadow);
    VLine(hdc, in.left, in.top, in.bottom, kShadow);
    RECT face{in.left + 1, in.top + 1, in.right, in.bottom};
    FillFace(hdc, face);
    return RECT{face.left + 1, face.top + 1, face.right, face.bottom};
  }
  RECT face = Bevel(hdc, in, true, kBevel);
  FillFace(hdc, face);
  return face;
}

static RECT BoxAt(const RECT& r) {
  // Centred by whole pixels: a height of 20 puts the square 3 below the top. With a height under
  // 13 the clamp keeps it at the top and it reaches past the bottom of r.
  int top = r.top + std::max(0, (int)(r.bottom - r.top - kCheckBoxSize) / 2);
  return RECT{r.left, top, r.left + kCheckBoxSize, top + kCheckBoxSize};
}

RECT CheckBox(HDC hdc, const RECT& r, bool checked, bool grayed, bool pushed) {
  RECT box = BoxAt(r);
  Frame(hdc, box, kBlack);
  RECT in{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  Fill(hdc, in.left, in.top, in.right, in.bottom, pushed || grayed ? kFace : COLOR_WINDOW);
  if (checked) {
    // A cross from corner to corner, two pixels wide.
    int n = in.right - in.left;
    int color = grayed ? kShadow : COLOR_WINDOWTEXT;
    for (int i = 0; i < n; ++i) {
      Fill(hdc, in.left + i, in.top + i, in.left + i + 1, in.top + i + 1, color);
      Fill(hdc, in.right - 1 - i, in.top + i, in.right - i, in.top + i + 1, color);
    }
  }
  return box;
}

RECT RadioButton(HDC hdc, const RECT& r, bool checked, bool pushed) {
  RECT box = BoxAt(r);
  // A circle by rows: the half-width of each row of a 13-pixel disc.
  static const int kHalf[kCheckBoxSize] = {2, 4, 5, 5, 6, 6, 6, 6, 6, 5, 5, 4, 2};
  int cx = box.left + kCheckBoxSize / 2;
  for (int y = 0; y < kCheckBoxSize; ++y) {
    int h = kHalf[y];
    int row = box.top + y;
    Fill(hdc, cx - h, row, cx + h + 1, row + 1, kBlack);
    // The part of the row inside the black ring. Row 0 gets -1 and stays black from end to end;
    // row 1 has half-width 4, so inner 2 leaves two black pixels at each end; row 6 has half-width
    // 6 and leaves one.
    int inner = (y == 0 || y == kCheckBoxSize - 1) ? -1 : kHalf[y] - (y == 1 || y == kCheckBoxSize - 2 ? 2 : 1);
    if (inner >= 0) Fill(hdc, cx - inner, row, cx + inner + 1, row + 1, pushed ? kFace : COLOR_WINDOW);
  }
  if (checked) {
    int cy = box.top + kCheckBoxSize / 2;
    // A 3 by 5 and a 5 by 3 block overlap into a 5 by 5 dot without its corners.
    Fill(hdc, cx - 1, cy - 2, cx + 2, cy + 3, COLOR_WINDOWTEXT);
    Fill(hdc, cx - 2, cy - 1, cx + 3, cy + 2, COLOR_WINDOWTEXT);
  }
  return box;
}

void ArrowGlyph(HDC hdc, const RECT& r, Arrow dir, int colorIndex) {
  int w = r.right - r.left, h = r.bottom - r.top;
  bool vertical = dir == Arrow::Up || dir == Arrow::Down;
  int span = vertical ? w : h;
  // A third of the width for up and down, of the height for left and right. A span of 30 gives 10
  // rows, the widest 19 pixels; a span under 9 still gives 3, so the glyph can reach outside a
  // tiny r.
  int size = std::max(kArrowMin, span / 3);  // rows of the triangle
  int cx = r.left + w / 2, cy = r.top + h / 2;
  for (int i = 0; i < size; ++i) {
    int half = i;  // row i is 2i+1 pixels wide
    switch (dir) {
      case Arrow::Up:
        Fill(hdc, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1, colorIndex);
        break;
      case Arrow::Down:
        Fill(hdc, cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1, colorIndex);
        break;
      case Arrow::Left:
        Fill(hdc, cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1, colorIndex);
        break;
      case Arrow::Right:
        Fill(hdc, cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1, colorIndex);
        break;
    }
  }
}

void ScrollArrow(HDC hdc, const RECT& r, Arrow dir, bool pressed, bool enabled) {
  Frame(hdc, r, kBlack);
  RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  RECT face = in;
  if (pressed) {
    HLine(hdc, in.left, in.right, in.top, kShadow);
    VLine(hdc, in.left, in.top, in.bottom, kShadow);
    face = RECT{in.left + 1, in.top + 1, in.right, in.bottom};
    FillFace(hdc, face);
    // Shifted after the fill, so the glyph moves but the painted face does not.
    face = RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
  } else {
    face = Bevel(hdc, in, true, kBevel);
    FillFace(hdc, face);
  }
  ArrowGlyph(hdc, face, dir, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
}

void ScrollThumb(HDC hdc, const RECT& r) {
  Frame(hdc, r, kBlack);
  RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  FillFace(hdc, Bevel(hdc, in, true, kBevel));
}

void GroupFrame(HDC hdc, const RECT& r, int gapLeft, int gapRight) {
  HLine(hdc, r.left, gapLeft, r.top, kShadow);
  HLine(hdc, gapRight, r.right, r.top, kShadow);
  HLine(hdc, r.left, r.right, r.bottom - 1, kShadow);
  VLine(hdc, r.left, r.top, r.bottom, kShadow);
  VLine(hdc, r.right - 1, r.top, r.bottom, kShadow);
}

void FocusRect(HDC hdc, const RECT& r) { DrawFocusRect(hdc, &r); }

// The first matching style wins: the sizing frame, then the dialog frame, then the thin border.
// With none of them the window rectangle comes back unchanged.
RECT WindowFrame(HDC hdc, const RECT& window, DWORD style, DWORD exStyle, bool active) {
  RECT r = window;
  if (style & WS_THICKFRAME) {
    int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    Frame(hdc, r, kBlack);
    int border = active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER;
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // Two of the fx pixels are the black lines outside and inside, so fx = 4 draws two border
    // rings and the result lies 4 in from each side.
    for (int i = 0; i < fx - 2 && in.right > in.left; ++i) {
      Frame(hdc, in, border);
      in = RECT{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
    }
    (void)fy;
    Frame(hdc, in, kBlack);
    return RECT{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
  }
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the comparison holds for WS_DLGFRAME
  // without WS_BORDER; a plain captioned window does not match it.
  bool dlgFrame = (exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME;
  if (dlgFrame) {
    int fx = GetSystemMetrics(SM_CXDLGFRAME);
    Frame(hdc, r, kBlack);
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    int fill = active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
    for (int i = 0; i < fx - 1 && in.right > in.left; ++i) {
      Frame(hdc, in, fill);
      in = RECT{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
    }
    return in;
  }
  if (style & WS_BORDER) {
    Frame(hdc, r, kBlack);
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  return r;
}

void Caption(HDC hdc, const RECT& r, const char* text, bool active) {
  Fill(hdc, r.left, r.top, r.right, r.bottom, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  if (!text || !*text) return;
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  RECT tr = r;
  DrawText(hdc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(hdc, oldFont);
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
}

void SysMenuBox(HDC hdc, const RECT& r) {
  FillFace(hdc, r);
  // The bar of the classic system menu box: a white bar with a shadow.
  int h = r.bottom - r.top, w = r.right - r.left;
  int barW = std::max(4, w * 2 / 3), barH = 3;
  int x = r.left + (w - barW) / 2, y = r.top + (h - barH) / 2;
  // Drawn first, one pixel right and down, so the bar covers it except along the right and bottom
  // edges.
  Fill(hdc, x + 1, y + 1, x + barW + 1, y + barH + 1, kBlack);
  Fill(hdc, x, y, x + barW, y + barH, kLight);
}

void CaptionButtonBox(HDC hdc, const RECT& r, CaptionButton kind, bool pressed) {
  RECT face;
  if (pressed) {
    HLine(hdc, r.left, r.right, r.top, kShadow);
    VLine(hdc, r.left, r.top, r.bottom, kShadow);
    face = RECT{r.left + 1, r.top + 1, r.right, r.bottom};
    FillFace(hdc, face);
    face = RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
  } else {
    face = Bevel(hdc, r, true, kBevel);
    FillFace(hdc, face);
  }
  int h = face.bottom - face.top;
  if (kind == CaptionButton::Restore) {
    // Vertical arrows take their size from the width, so halving the height puts two arrows above
    // each other without making them smaller.
    RECT up{face.left, face.top, face.right, face.top + h / 2};
    RECT down{face.left, face.top + h / 2, face.right, face.bottom};
    ArrowGlyph(hdc, up, Arrow::Up, COLOR_BTNTEXT);
    ArrowGlyph(hdc, down, Arrow::Down, COLOR_BTNTEXT);
  } else {
    ArrowGlyph(hdc, face, kind == CaptionButton::Minimize ? Arrow::Down : Arrow::Up, COLOR_BTNTEXT);
  }
}

}  // namespace kv::user::style
