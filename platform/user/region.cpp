/*
 * Does set arithmetic on screen areas held as lists of rectangles that include their left and top
 * edges but not their right and bottom ones. Everything rests on two helpers: RectIntersect finds
 * an overlap and SubtractOne cuts one rectangle out of another. Union, subtraction and
 * intersection are built from these and keep the list free of overlaps and empty rectangles.
 * Neighbours are not merged, so a list can grow with repeated cuts.
 */
#include "platform/user/region.h"

#include <algorithm>

namespace kv::user {

bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Rectangles that only share an edge do not intersect. The result is built in a local first, so
// `out` may point to one of the inputs.
bool RectIntersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) {
    if (out) *out = RECT{0, 0, 0, 0};
    return false;
  }
  if (out) *out = r;
  return true;
}

RECT RectOffset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(POINT pt) const {
  for (const RECT& r : rects_)
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return true;
  return false;
}

// Appends the parts of `r` outside `cut` to `out` (at most four rectangles).
static void SubtractOne(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
  RECT i;
  if (!RectIntersect(r, cut, &i)) {
    out.push_back(r);
    return;
  }
  // Full-width strips above and below come first, then the sides between them, so the pieces
  // cannot overlap. Cutting (3,3)-(6,6) from (0,0)-(10,10) leaves (0,0)-(10,3), (0,6)-(10,10),
  // (0,3)-(3,6) and (6,3)-(10,6).
  if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
  if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
  if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
  if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
}

void Region::Add(const RECT& r) {
  if (RectEmpty(r)) return;
  // Keep the list disjoint: add only the parts of r that no rectangle covers yet.
  std::vector<RECT> pieces{r};
  for (const RECT& have : rects_) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) SubtractOne(p, have, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& other) {
  for (const RECT& r : other.rects_) Add(r);
}

void Region::Subtract(const RECT& r) {
  if (RectEmpty(r) || rects_.empty()) return;
  std::vector<RECT> next;
  for (const RECT& have : rects_) SubtractOne(have, r, next);
  rects_.swap(next);
}

void Region::Subtract(const Region& other) {
  for (const RECT& r : other.rects_) Subtract(r);
}

void Region::Intersect(const RECT& r) {
  std::vector<RECT> next;
  for (const RECT& have : rects_) {
    RECT i;
    if (RectIntersect(have, r, &i)) next.push_back(i);
  }
  rects_.swap(next);
}

void Region::Intersect(const Region& other) {
  Region result;
  for (const RECT& o : other.rects_) {
    Region part = *this;
    part.Intersect(o);
    // Pieces from different rectangles of a disjoint `other` are disjoint too.
    result.rects_.insert(result.rects_.end(), part.rects_.begin(), part.rects_.end());
  }
  rects_.swap(result.rects_);
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) r = RectOffset(r, dx, dy);
}

// The same area can be split into different rectangles, so the lists are not compared; regions are
// equal when neither has anything outside the other.
bool Region::operator==(const Region& other) const {
  Region a = *this;
  a.Subtract(other);
  Region b = other;
  b.Subtract(*this);
  return a.Empty() && b.Empty();
}

}  // namespace kv::user
