// A region as a list of disjoint rectangles: the window manager's update and visible regions.
#pragma once

#include <vector>

#include "platform/kernel/windef.h"

namespace kv::user {

bool RectEmpty(const RECT& r);
bool RectIntersect(const RECT& a, const RECT& b, RECT* out);
RECT RectOffset(const RECT& r, int dx, int dy);

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r) { Add(r); }

  bool Empty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  RECT Bounds() const;  // empty rectangle (0,0,0,0) for an empty region
  bool Contains(POINT pt) const;
  void Clear() { rects_.clear(); }

  void Add(const RECT& r);  // union
  void Add(const Region& other);
  void Subtract(const RECT& r);
  void Subtract(const Region& other);
  void Intersect(const RECT& r);
  void Intersect(const Region& other);
  void Offset(int dx, int dy);

  bool operator==(const Region& other) const;

 private:
  std::vector<RECT> rects_;
};

}  // namespace kv::user
