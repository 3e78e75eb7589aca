// A region: a set of pixels stored as y-x banded rectangles. Bands are sorted top-down, the
// rectangles of a band share its top and bottom and are sorted left to right without touching,
// and no two adjacent bands that meet have the same spans. The form is canonical, so two equal
// regions have equal rectangle lists.
#pragma once

#include <vector>

#include "platform/kernel/windef.h"

namespace kv::gdi {

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);
  // The pixels whose centres lie inside the polygon, by ALTERNATE or WINDING.
  static Region FromPolygon(const POINT* points, int count, int fillMode);
  static Region Combine(const Region& a, const Region& b, int mode);  // RGN_AND .. RGN_COPY

  bool Empty() const { return rects_.empty(); }
  RECT Box() const { return box_; }
  int Type() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  const std::vector<RECT>& Rects() const { return rects_; }

  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& r) const;
  bool operator==(const Region& o) const;
  Region Intersect(const RECT& r) const;

  // Calls f(x0, x1) for each part of the row span [x0, x1) at y that lies in the region.
  template <class F>
  void ClipSpan(int y, int x0, int x1, F&& f) const {
    if (x0 >= x1 || y < box_.top || y >= box_.bottom) return;
    for (size_t i = FirstBandAtOrBelow(y); i < rects_.size() && rects_[i].top <= y; ++i) {
      const RECT& r = rects_[i];
      if (r.bottom <= y) continue;
      if (r.left >= x1) break;
      int a = x0 > r.left ? x0 : r.left;
      int b = x1 < r.right ? x1 : r.right;
      if (a < b) f(a, b);
    }
  }

 private:
  size_t FirstBandAtOrBelow(int y) const;
  void Finish();  // fixes the bounding box

  std::vector<RECT> rects_;
  RECT box_{0, 0, 0, 0};

  friend class RegionBuilder;
};

// Builds a canonical region from rows of spans given in top-down order.
class RegionBuilder {
 public:
  // Adds a band [top, bottom) with sorted, disjoint spans (pairs of left, right).
  void AddBand(int top, int bottom, const std::vector<std::pair<int, int>>& spans);
  Region Take();

 private:
  Region out_;
  size_t lastBand_ = 0;  // index of the first rectangle of the last band
};

}  // namespace kv::gdi
