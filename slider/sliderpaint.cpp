// Painting the slider: its frame and inner shadow, then each thumb with the band it travels in,
// the groove line, the black thumb with its highlight and grip.
#include <initializer_list>

#include "platform/gdi/gdi.h"
#include "slider/glidebar.h"
#include "slider/slider_geometry.h"
#include "slider/slider_internal.h"

namespace glidebar {
namespace {

constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kDarkGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// LineTo leaves out the end point, so the last pixel drawn is one short of (x1, y1).
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

// Polyline does not close a figure, hence the fifth point back at the start. It uses the pen alone
// and leaves the inside as it was.
void Outline(HDC dc, int x0, int y0, int x1, int y1) {
  POINT p[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  Polyline(dc, p, 5);
}

// Paints back to front: band, groove, thumb body, highlight, grip. Each layer covers part of the
// one before, so the order matters. The rectangle t comes from ThumbRect at the stored pixel.
void DrawThumb(HDC dc, const Geometry& g, int thumb, const RECT& t) {
  const RECT& s = g.slider;
  HGDIOBJ oldPen, oldBrush;

  // The band the thumb travels in, then the groove line through its middle.
  RECT band{s.left + 3, s.top + 3, s.right - 1, s.bottom - 1};
  // With two thumbs the band shrinks to this thumb's half, so drawing thumb 2 does not wipe out
  // thumb 1. In a horizontal slider 40 pixels high the halves meet at 40 / 2 + 1 = 21: thumb 1
  // fills from row 21 down, thumb 2 ends at row 20.
  if (g.stereo) {
    if (g.horizontal) {
      if (thumb == 1)
        band.top = t.top;
      else
        band.bottom = t.bottom;
    } else {
      if (thumb == 1)
        band.right = t.right;
      else
        band.left = t.left;
    }
  }
  // Rectangle draws its border with the pen and its inside with the brush; with both grey it
  // erases whatever the band showed. The class has no background brush to do that.
  HPEN grey = CreatePen(PS_SOLID, 1, kGrey);
  HBRUSH greyBrush = CreateSolidBrush(kGrey);
  oldPen = SelectObject(dc, grey);
  oldBrush = SelectObject(dc, greyBrush);
  Rectangle(dc, band.left, band.top, band.right, band.bottom);

  HPEN black2 = CreatePen(PS_SOLID, 2, kBlack);
  SelectObject(dc, black2);
  if (g.horizontal) {
    // The groove starts 10 pixels in, about half of kThumbLength, so its ends lie near the thumb's
    // middle when the thumb stands at either limit.
    int y = (t.top + t.bottom) / 2 + 1;
    Line(dc, s.left + 10, y, s.right - 9, y);
  } else {
    int x = (t.left + t.right) / 2 + 1;
    Line(dc, x, s.top + 10, x, s.bottom - 9);
  }

  // The thumb.
  HPEN black = CreatePen(PS_SOLID, 1, kBlack);
  HBRUSH blackBrush = CreateSolidBrush(kBlack);
  SelectObject(dc, black);
  SelectObject(dc, blackBrush);
  Rectangle(dc, t.left, t.top, t.right, t.bottom);

  HPEN white = CreatePen(PS_SOLID, 1, kWhite);
  SelectObject(dc, white);
  if (g.horizontal) {
    POINT p[3] = {{t.right - 2, t.top}, {t.left + 1, t.top}, {t.left + 1, t.bottom - 1}};
    Polyline(dc, p, 3);
  } else {
    POINT p[3] = {{t.right - 2, t.top + 1}, {t.left, t.top + 1}, {t.left, t.bottom - 1}};
    Polyline(dc, p, 3);
  }

  // The grip.
  HPEN dark = CreatePen(PS_SOLID, 1, kDarkGrey);
  SelectObject(dc, dark);
  if (g.horizontal) {
    // Left open at the bottom edge (at the right edge in the vertical case), where the body's
    // black shows through.
    POINT open[6] = {{t.right - 6, t.bottom - 2}, {t.right - 3, t.bottom - 2}, {t.right - 3, t.top + 1},
                     {t.left + 2, t.top + 1},     {t.left + 2, t.bottom - 2},  {t.left + 6, t.bottom - 2}};
    Polyline(dc, open, 6);
    Line(dc, t.right - 5, t.bottom - 3, t.right - 5, t.top + 1);
    // The grip is symmetric about the thumb's middle. With t.left = 0 and t.right = 21 the
    // outlines span columns 12 to 14 and 6 to 8, and the single lines stand at 16 and 4, around
    // column 10.
    Outline(dc, t.right - 7, t.top + 2, t.right - 9, t.bottom - 3);
    Outline(dc, t.left + 8, t.top + 2, t.left + 6, t.bottom - 3);
    Line(dc, t.left + 4, t.bottom - 3, t.left + 4, t.top + 1);
  } else {
    POINT open[6] = {{t.right - 2, t.top + 5},   {t.right - 2, t.top + 2},    {t.left + 1, t.top + 2},
                     {t.left + 1, t.bottom - 3}, {t.right - 2, t.bottom - 3}, {t.right - 2, t.bottom - 7}};
    Polyline(dc, open, 6);
    Line(dc, t.left + 2, t.top + 4, t.right - 2, t.top + 4);
    Outline(dc, t.left + 2, t.top + 6, t.right - 3, t.top + 8);
    Outline(dc, t.left + 2, t.bottom - 7, t.right - 3, t.bottom - 9);
    Line(dc, t.left + 2, t.bottom - 5, t.right - 2, t.bottom - 5);
  }
  // Goes over the middle of the dark grey edge drawn above, so it has to come after the grip.
  SelectObject(dc, grey);
  if (g.horizontal)
    Line(dc, t.left + 6, t.top + 1, t.right - 6, t.top + 1);
  else
    Line(dc, t.left + 1, t.top + 6, t.left + 1, t.bottom - 6);

  // The original pen and brush go back first, because GDI objects must not be deleted while
  // selected into a device context.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {(HGDIOBJ)grey, (HGDIOBJ)greyBrush, (HGDIOBJ)black2, (HGDIOBJ)black, (HGDIOBJ)blackBrush,
                    (HGDIOBJ)white, (HGDIOBJ)dark})
    DeleteObject(o);
}

}  // namespace

void PaintSlider(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Geometry g = GeometryOf(hwnd);
  const RECT& s = g.slider;
  // Drawn with the black pen a fresh paint DC starts with, so it comes before any pen is selected.
  // The right and bottom of the rectangle are exclusive, hence the - 1.
  POINT frame[5] = {
      {s.left, s.top}, {s.right - 1, s.top}, {s.right - 1, s.bottom - 1}, {s.left, s.bottom - 1}, {s.left, s.top}};
  Polyline(dc, frame, 5);
  HPEN shadow = CreatePen(PS_SOLID, 2, kDarkGrey);
  HGDIOBJ old = SelectObject(dc, shadow);
  POINT inner[3] = {{s.right - 2, s.top + 2}, {s.left + 2, s.top + 2}, {s.left + 2, s.bottom - 2}};
  Polyline(dc, inner, 3);
  SelectObject(dc, old);
  DeleteObject(shadow);
  // Painting trusts the stored pixel and does not derive it from the position, so code that
  // changes a position or the range must update the pixel too. The cast restores the sign of the
  // window word.
  DrawThumb(dc, g, 1, ThumbRect(g, 1, (short)GetWindowWord(hwnd, SLDW_THUMB1)));
  if (g.stereo) DrawThumb(dc, g, 2, ThumbRect(g, 2, (short)GetWindowWord(hwnd, SLDW_THUMB2)));
  EndPaint(hwnd, &ps);
}

}  // namespace glidebar
