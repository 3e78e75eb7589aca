// CPoint, CSize and CRect: the platform's POINT, SIZE and RECT with the class library's members
// and operators. They add no fields, so a CRect passes wherever a RECT* is asked for.
#pragma once

#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/kernel/windef.h"
#include "platform/mfc/debug.h"

class CSize;
class CPoint;

class AFX_CLASS CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
  CSize(SIZE initSize) : SIZE(initSize) {}           // NOLINT: converts like the class library's
  CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}  // NOLINT
  // The low word is cx and the high word cy, both signed.
  explicit CSize(DWORD dwSize) : SIZE{static_cast<int16_t>(LOWORD(dwSize)), static_cast<int16_t>(HIWORD(dwSize))} {}

  // Taking plain SIZE operands lets a SIZE stand on either side, as long as the other one is a
  // CSize.
  friend BOOL operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
  friend BOOL operator!=(const SIZE& a, const SIZE& b) { return a.cx != b.cx || a.cy != b.cy; }
  void operator+=(SIZE size) {
    cx += size.cx;
    cy += size.cy;
  }
  void operator-=(SIZE size) {
    cx -= size.cx;
    cy -= size.cy;
  }
  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

class AFX_CLASS CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int initX, int initY) : POINT{initX, initY} {}
  CPoint(POINT initPt) : POINT(initPt) {}                     // NOLINT
  CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}  // NOLINT
  // The low word is x and the high word y, both signed (the packing of mouse messages).
  explicit CPoint(DWORD dwPoint)
      : POINT{static_cast<int16_t>(LOWORD(dwPoint)), static_cast<int16_t>(HIWORD(dwPoint))} {}

  void Offset(int xOffset, int yOffset) {
    x += xOffset;
    y += yOffset;
  }
  void Offset(POINT point) { Offset(point.x, point.y); }
  void Offset(SIZE size) { Offset(size.cx, size.cy); }

  friend BOOL operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
  friend BOOL operator!=(const POINT& a, const POINT& b) { return a.x != b.x || a.y != b.y; }
  void operator+=(SIZE size) { Offset(size); }
  // Subtraction is an Offset by the negated amounts, so Offset is the one place where a point is
  // moved in place.
  void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
  void operator+=(POINT point) { Offset(point); }
  void operator-=(POINT point) { Offset(-point.x, -point.y); }
  CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
  CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
  // The difference of two points is a distance and so a CSize, while a point minus a SIZE is again
  // a point: (7, 9) - (2, 3) gives the size (5, 6).
  CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
};

// A rectangle held as four edges, where right and bottom lie just outside the area. No constructor
// orders the edges, so left may be greater than right until NormalizeRect is called.
class AFX_CLASS CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& srcRect) : RECT(srcRect) {}   // NOLINT
  // The pointer is read at once, so it must not be null; CopyRect comes through here as well.
  CRect(LPCRECT lpSrcRect) : RECT(*lpSrcRect) {}  // NOLINT
  // Point (10, 20) with size (30, 40) gives the edges 10, 20, 40, 60.
  CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative while the edges are reversed; Height and Size behave the same way.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // The corners as points inside the rectangle's own storage (RECT is two POINTs in a row).
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
  // One CPoint further on skips left and top and lands on right and bottom. This holds only while
  // CPoint adds no data to POINT. Writing through the reference moves these two edges and leaves
  // the other corner alone, so the size changes.
  CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
  const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
  // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -3 and 0 give
  // -1.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() { return this; }         // NOLINT
  operator LPCRECT() const { return this; }  // NOLINT

  // Reversed edges count as empty. Empty is wider than null: (5, 5, 5, 5) is empty, but IsRectNull
  // holds only when all four edges are 0.
  BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not: (0, 0, 10,
  // 10) contains (9, 9) but not (10, 10). Adjoining rectangles therefore never share a point, and
  // an empty one contains none.
  BOOL PtInRect(POINT point) const { return point.x >= left && point.x < right && point.y >= top && point.y < bottom; }

  void SetRect(int x1, int y1, int x2, int y2) { *this = CRect(x1, y1, x2, y2); }
  void SetRectEmpty() { *this = CRect(); }
  void CopyRect(LPCRECT lpSrcRect) { *this = CRect(lpSrcRect); }
  // Compares edges, not areas, so two empty rectangles at different places are unequal.
  BOOL EqualRect(LPCRECT lpRect) const {
    return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
  }

  // Each side moves outwards, so the width grows by twice x: (10, 10, 20, 20) inflated by (2, 3)
  // becomes (8, 7, 22, 23). Negative amounts shrink it, which is how DeflateRect works, and can
  // leave the edges reversed.
  void InflateRect(int x, int y) {
    left -= x;
    top -= y;
    right += x;
    bottom += y;
  }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  // Here the argument is four separate amounts, one for each edge, not an area; positive values
  // move that edge outwards.
  void InflateRect(LPCRECT lpRect) {
    left -= lpRect->left;
    top -= lpRect->top;
    right += lpRect->right;
    bottom += lpRect->bottom;
  }
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
  void OffsetRect(int x, int y) {
    left += x;
    top += y;
    right += x;
    bottom += y;
  }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  // Swaps the edges so that left <= right and top <= bottom.
  void NormalizeRect() {
    // Each axis is handled on its own: (9, 1, 3, 5) becomes (3, 1, 9, 5).
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }

  // The platform's rules: an empty intersection gives an empty (all zero) rectangle and FALSE;
  // a union ignores empty rectangles.
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
  BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) { return ::SubtractRect(this, lpRectSrc1, lpRectSrc2); }

  void operator=(const RECT& srcRect) { RECT::operator=(srcRect); }
  // The temporary CRect only gives access to EqualRect, so plain RECTs are accepted on both sides.
  friend BOOL operator==(const RECT& a, const RECT& b) { return CRect(a).EqualRect(&b); }
  friend BOOL operator!=(const RECT& a, const RECT& b) { return !CRect(a).EqualRect(&b); }
  void operator+=(POINT point) { OffsetRect(point); }
  void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
  void operator+=(SIZE size) { OffsetRect(size); }
  void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
  void operator&=(const RECT& rect) {
    // *this receives the result, so the old edges are passed in from a copy.
    RECT self = *this;
    ::IntersectRect(this, &self, &rect);
  }
  void operator|=(const RECT& rect) {
    RECT self = *this;
    ::UnionRect(this, &self, &rect);
  }
  CRect operator+(POINT point) const {
    // The move is made on a copy, so the left operand keeps its position; the three operators
    // below do the same.
    CRect r(*this);
    r.OffsetRect(point);
    return r;
  }
  CRect operator-(POINT point) const {
    CRect r(*this);
    r.OffsetRect(-point.x, -point.y);
    return r;
  }
  CRect operator+(SIZE size) const {
    CRect r(*this);
    r.OffsetRect(size);
    return r;
  }
  CRect operator-(SIZE size) const {
    CRect r(*this);
    r.OffsetRect(-size.cx, -size.cy);
    return r;
  }
  CRect operator&(const RECT& rect2) const {
    CRect r;
    ::IntersectRect(&r, this, &rect2);
    return r;
  }
  CRect operator|(const RECT& rect2) const {
    CRect r;
    ::UnionRect(&r, this, &rect2);
    return r;
  }
};
