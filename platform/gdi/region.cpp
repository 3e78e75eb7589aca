/*
 * Does set algebra, polygon filling and hit tests on pixel sets held as sorted bands of
 * rectangles. Combine slices both operands at their band edges, merges the spans of each slice and
 * passes them to RegionBuilder; FromPolygon feeds the same builder one pixel row at a time. Bands
 * must arrive top-down, and Take fixes the bounding box before handing the region over. Searches,
 * equality and early exits rely on the sorted form, so code that edits rects_ has to preserve it
 * and call Finish afterwards.
 */
#include "platform/gdi/region.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"

namespace kv::gdi {
namespace {

using Spans = std::vector<std::pair<int, int>>;

// Rows of rasterised polygons stay inside the platform's 16-bit coordinate space.
constexpr int kPolyMin = -32768;
constexpr int kPolyMax = 32768;

// The final return gives a's own membership, in line with Combine, which returns a for modes
// outside RGN_AND..RGN_DIFF.
bool Keep(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND:
      return a && b;
    case RGN_OR:
      return a || b;
    case RGN_XOR:
      return a != b;
    case RGN_DIFF:
      return a && !b;
  }
  return a;
}

Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  // Sweep both sorted lists; every boundary flips one membership.
  Spans out;
  // These count boundaries, not spans: an even index is a left edge and an odd one a right edge,
  // so 3 means a[1].second.
  size_t i = 0, j = 0;
  bool inA = false, inB = false;
  int start = 0;
  bool open = false;
  while (i < 2 * a.size() || j < 2 * b.size()) {
    int xa = i < 2 * a.size() ? (i % 2 ? a[i / 2].second : a[i / 2].first) : INT32_MAX;
    int xb = j < 2 * b.size() ? (j % 2 ? b[j / 2].second : b[j / 2].first) : INT32_MAX;
    int x = std::min(xa, xb);
    // Takes every boundary at x from both lists before deciding, so edges that coincide cause no
    // zero-width span. For [0,10) XOR [5,15), the span opens at 0, closes at 5 where both are
    // inside, reopens at 10 and closes at 15.
    while (i < 2 * a.size() && (i % 2 ? a[i / 2].second : a[i / 2].first) == x) {
      inA = !inA;
      ++i;
    }
    while (j < 2 * b.size() && (j % 2 ? b[j / 2].second : b[j / 2].first) == x) {
      inB = !inB;
      ++j;
    }
    bool keep = Keep(mode, inA, inB);
    if (keep && !open) {
      start = x;
      open = true;
    } else if (!keep && open) {
      if (!out.empty() && out.back().second == start)
        out.back().second = x;
      else
        out.emplace_back(start, x);
      open = false;
    }
  }
  return out;
}

// The spans of band [idx, end) of a rectangle list; returns the end of the band.
size_t BandSpans(const std::vector<RECT>& r, size_t idx, Spans& spans) {
  spans.clear();
  size_t k = idx;
  while (k < r.size() && r[k].top == r[idx].top) {
    spans.emplace_back(r[k].left, r[k].right);
    ++k;
  }
  return k;
}

}  // namespace

// An inverted rectangle gives an empty region; it is not normalised here.
Region::Region(const RECT& r) {
  if (r.left < r.right && r.top < r.bottom) rects_.push_back(r);
  Finish();
}

void Region::Finish() {
  if (rects_.empty()) {
    box_ = RECT{0, 0, 0, 0};
    return;
  }
  // The first rectangle already has the smallest top because bands run top-down, so the loop
  // leaves top alone.
  box_ = rects_.front();
  for (const RECT& r : rects_) {
    box_.left = std::min(box_.left, r.left);
    box_.right = std::max(box_.right, r.right);
    box_.bottom = std::max(box_.bottom, r.bottom);
  }
}

int Region::Type() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void Region::Offset(int dx, int dy) {
  // Saturates at the ends of the int range; a rectangle squeezed to nothing there is dropped.
  auto add = [](LONG v, int d) {
    // Summed in 64 bits so that the clamp sees the true value. Edges at INT32_MAX - 5 and
    // INT32_MAX - 2 moved by 10 both land on INT32_MAX, and that rectangle is dropped below.
    int64_t s = int64_t{v} + d;
    return static_cast<LONG>(s < INT32_MIN ? INT32_MIN : s > INT32_MAX ? INT32_MAX : s);
  };
  bool squeezed = false;
  for (RECT& r : rects_) {
    r.left = add(r.left, dx);
    r.right = add(r.right, dx);
    r.top = add(r.top, dy);
    r.bottom = add(r.bottom, dy);
    squeezed |= r.left >= r.right || r.top >= r.bottom;
  }
  if (squeezed) {
    std::vector<RECT> keep;
    for (const RECT& r : rects_)
      if (r.left < r.right && r.top < r.bottom) keep.push_back(r);
    rects_.swap(keep);
  }
  Finish();
}

size_t Region::FirstBandAtOrBelow(int y) const {
  // The first rectangle whose bottom lies below y; rectangles of earlier bands end at or above y.
  auto it = std::partition_point(rects_.begin(), rects_.end(), [y](const RECT& r) { return r.bottom <= y; });
  return static_cast<size_t>(it - rects_.begin());
}

// Asks for the one-pixel span at x, so hit tests and row clipping share one search.
bool Region::Contains(int x, int y) const {
  bool hit = false;
  ClipSpan(y, x, x + 1, [&](int, int) { hit = true; });
  return hit;
}

bool Region::Intersects(const RECT& q) const {
  if (q.left >= q.right || q.top >= q.bottom) return false;
  for (const RECT& r : rects_) {
    // Tops never decrease along the list, so no later rectangle can reach q.
    if (r.top >= q.bottom) break;
    if (r.bottom > q.top && r.left < q.right && r.right > q.left) return true;
  }
  return false;
}

bool Region::operator==(const Region& o) const {
  if (rects_.size() != o.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECT &a = rects_[i], &b = o.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

Region Region::Intersect(const RECT& r) const { return Combine(*this, Region(r), RGN_AND); }

Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode < RGN_AND || mode > RGN_DIFF) return a;
  // Band boundaries of both regions, in order.
  std::vector<int> ys;
  ys.reserve(2 * (a.rects_.size() + b.rects_.size()));
  for (const RECT& r : a.rects_) ys.insert(ys.end(), {static_cast<int>(r.top), static_cast<int>(r.bottom)});
  for (const RECT& r : b.rects_) ys.insert(ys.end(), {static_cast<int>(r.top), static_cast<int>(r.bottom)});
  std::sort(ys.begin(), ys.end());
  // Between neighbouring entries neither operand changes. Bands 0..10 and 5..15 give the slices
  // 0..5, 5..10 and 10..15.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  RegionBuilder builder;
  size_t ia = 0, ib = 0;
  Spans sa, sb, none;
  // Slices only move down, so ia and ib never go back. Skipping finished rectangles leaves each
  // index at the first rectangle of a band, where BandSpans has to start.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.rects_.size() && a.rects_[ia].bottom <= y0) ++ia;
    while (ib < b.rects_.size() && b.rects_[ib].bottom <= y0) ++ib;
    const Spans* pa = &none;
    const Spans* pb = &none;
    // A top below y0 means the slice lies in a gap of this operand, which then contributes no
    // spans.
    if (ia < a.rects_.size() && a.rects_[ia].top <= y0) {
      BandSpans(a.rects_, ia, sa);
      pa = &sa;
    }
    if (ib < b.rects_.size() && b.rects_[ib].top <= y0) {
      BandSpans(b.rects_, ib, sb);
      pb = &sb;
    }
    builder.AddBand(y0, y1, CombineSpans(*pa, *pb, mode));
  }
  return builder.Take();
}

Region Region::FromPolygon(const POINT* pts, int n, int fillMode) {
  RegionBuilder builder;
  if (!pts || n < 3) return builder.Take();
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int minY = INT32_MAX, maxY = INT32_MIN;
  for (int i = 0; i < n; ++i) {
    const POINT& p = pts[i];
    const POINT& q = pts[(i + 1) % n];
    minY = std::min<int>(minY, p.y);
    maxY = std::max<int>(maxY, p.y);
    // Horizontal edges can't cross a row centre, and leaving them out keeps the slope division
    // below away from zero.
    if (p.y == q.y) continue;
    // Edges are stored top to bottom for the row test; dir keeps the original direction for the
    // winding count.
    if (p.y < q.y)
      edges.push_back({double(p.x), double(p.y), double(q.x), double(q.y), 1});
    else
      edges.push_back({double(q.x), double(q.y), double(p.x), double(p.y), -1});
  }
  // Bounds the row loop, which would otherwise run through every row of a polygon with huge
  // coordinates.
  minY = std::max(minY, kPolyMin);
  maxY = std::min(maxY, kPolyMax);
  std::vector<std::pair<double, int>> cross;
  Spans spans;
  for (int y = minY; y < maxY; ++y) {
    // Vertices have integer y, so a row centre never falls on one and no crossing is counted twice
    // at a shared vertex.
    double yc = y + 0.5;
    cross.clear();
    for (const Edge& e : edges)
      if (e.y0 <= yc && yc < e.y1) cross.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    std::sort(cross.begin(), cross.end());
    spans.clear();
    int winding = 0;
    for (size_t k = 0; k + 1 < cross.size(); ++k) {
      // ALTERNATE counts crossings and WINDING sums directions. For two nested squares drawn the
      // same way, the winding runs 1, 2, 1 and fills everything, while ALTERNATE leaves the inner
      // square out.
      winding += fillMode == WINDING ? cross[k].second : 1;
      bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
      if (!inside) continue;
      // Pixels whose centres x + 0.5 lie in [xa, xb).
      int xa = static_cast<int>(std::clamp(std::ceil(cross[k].first - 0.5), double(kPolyMin), double(kPolyMax)));
      // Crossings at 2.5 and 5.0 give xa 2 and xb 5, which is pixels 2, 3 and 4.
      int xb = static_cast<int>(std::clamp(std::ceil(cross[k + 1].first - 0.5), double(kPolyMin), double(kPolyMax)));
      if (xa >= xb) continue;
      // A winding that stays non-zero across a crossing yields adjoining intervals. They are fused
      // because a band's spans must not touch.
      if (!spans.empty() && spans.back().second >= xa)
        spans.back().second = std::max(spans.back().second, xb);
      else
        spans.emplace_back(xa, xb);
    }
    builder.AddBand(y, y + 1, spans);
  }
  return builder.Take();
}

void RegionBuilder::AddBand(int top, int bottom, const Spans& spans) {
  // A skipped row leaves a gap, so the next band fails the meeting test below and starts afresh.
  if (spans.empty() || top >= bottom) return;
  std::vector<RECT>& r = out_.rects_;
  // Joins the last band when it meets this one and has the same spans.
  if (!r.empty() && r.back().bottom == top) {
    size_t count = r.size() - lastBand_;
    bool same = count == spans.size();
    for (size_t i = 0; same && i < count; ++i)
      same = r[lastBand_ + i].left == spans[i].first && r[lastBand_ + i].right == spans[i].second;
    if (same) {
      // Growing the band in place keeps lastBand_ valid for the next comparison.
      for (size_t i = lastBand_; i < r.size(); ++i) r[i].bottom = bottom;
      return;
    }
  }
  lastBand_ = r.size();
  for (const auto& [x0, x1] : spans) r.push_back(RECT{x0, top, x1, bottom});
}

Region RegionBuilder::Take() {
  out_.Finish();
  Region result = std::move(out_);
  // The moved-from region is replaced and the index reset, so the builder can be used again.
  out_ = Region();
  lastBand_ = 0;
  return result;
}

}  // namespace kv::gdi
