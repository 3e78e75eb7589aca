// The rectangle helpers. Right and bottom edges are exclusive; a rectangle whose right is not
// beyond its left (or bottom beyond top) is empty.
#include <algorithm>

#include "platform/gdi/gdi.h"

namespace {
// Edges are compared rather than subtracted, so a rectangle spanning nearly the whole coordinate
// range is still judged correctly.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Offsets wrap around like the platform's integers instead of overflowing.
LONG Add(LONG v, int d) { return static_cast<LONG>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d)); }
}  // namespace

KVAPI BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

KVAPI BOOL SetRectEmpty(RECT* r) {
  if (!r) return FALSE;
  *r = RECT{0, 0, 0, 0};
  return TRUE;
}

KVAPI BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

KVAPI BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst) return FALSE;
  if (!a || !b) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  // Built in a local so dst may be the same rectangle as a or b. Columns 0..10 and 5..20 give
  // 5..10, while 0..10 and 10..20 give left 10 and right 10, which is empty and is stored as
  // zeros.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (Empty(r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

KVAPI BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty operand is left out of the union, otherwise its stray coordinates would stretch the
  // result.
  bool ea = Empty(*a), eb = Empty(*b);
  if (ea && eb) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *dst = *b;
  } else if (eb) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

// a less b when b covers a whole side of a; otherwise a itself.
KVAPI BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Works on a copy, with the overlap in its own local, so dst may be a or b.
  RECT r = *a;
  if (Empty(r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  RECT i;
  if (IntersectRect(&i, a, b)) {
    // The overlap spans the full height, so a left or right strip can go: {0,0,10,10} less
    // {0,0,4,10} leaves {4,0,10,10}. A b in the middle touches neither side and removes nothing.
    // If b covers a entirely, left moves to right and the empty check below catches it.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left)
        r.left = i.right;
      else if (i.right == r.right)
        r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top)
        r.top = i.bottom;
      else if (i.bottom == r.bottom)
        r.bottom = i.top;
    }
  }
  if (Empty(r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

KVAPI BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}

KVAPI BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left = Add(r->left, dx);
  r->right = Add(r->right, dx);
  r->top = Add(r->top, dy);
  r->bottom = Add(r->bottom, dy);
  return TRUE;
}

KVAPI BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  // Negative amounts shrink, and the edges may cross: {0,0,4,4} inflated by -3 becomes {3,3,1,1},
  // which counts as empty.
  r->left = Add(r->left, -dx);
  r->right = Add(r->right, dx);
  r->top = Add(r->top, -dy);
  r->bottom = Add(r->bottom, dy);
  return TRUE;
}

KVAPI BOOL IsRectEmpty(const RECT* r) { return !r || Empty(*r) ? TRUE : FALSE; }

// Compares coordinates, not areas, so two empty rectangles with different edges are unequal. A
// null on either side gives FALSE.
KVAPI BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                            : FALSE;
}
