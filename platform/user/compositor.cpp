// The compositor: every window draws straight into the one screen surface through DCs clipped to
// its visible region, as the platform's window manager did. Nothing keeps a window's pixels while
// it is covered; a window that is moved, hidden, raised or destroyed makes the windows it uncovers
// repaint (ExposeScreen), so the surface always shows the windows in z-order.
#include <algorithm>

#include "platform/gdi/window_dc.h"
#include "platform/user/wm.h"

namespace kv::user {

HRGN MakeHrgn(const Region& rgn) {
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (!h) return nullptr;
  HRGN piece = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rgn.Rects()) {
    SetRectRgn(piece, r.left, r.top, r.right, r.bottom);
    CombineRgn(h, h, piece, RGN_OR);
  }
  DeleteObject(piece);
  return h;
}

// The spans of row y of region h within [x0, x1), found by halving: RectInRegion says whether a
// rectangle touches h, and a segment that does not touch the complement lies wholly inside.
static void RowSpans(HRGN h, HRGN outside, int y, int x0, int x1, std::vector<std::pair<int, int>>& out) {
  RECT r{x0, y, x1, y + 1};
  if (x0 >= x1 || !RectInRegion(h, &r)) return;
  if (x1 - x0 == 1 || !RectInRegion(outside, &r)) {
    if (!out.empty() && out.back().second == x0)
      out.back().second = x1;
    else
      out.emplace_back(x0, x1);
    return;
  }
  int mid = x0 + (x1 - x0) / 2;
  RowSpans(h, outside, y, x0, mid, out);
  RowSpans(h, outside, y, mid, x1, out);
}

Region RegionFromHrgn(HRGN h) {
  Region out;
  RECT box;
  if (!h || GetRgnBox(h, &box) == ERROR || RectEmpty(box)) return out;
  HRGN outside = CreateRectRgnIndirect(&box);
  CombineRgn(outside, outside, h, RGN_DIFF);
  // Rows with the same spans are merged into one band.
  std::vector<std::pair<int, int>> prev, cur;
  int bandTop = box.top;
  for (int y = box.top; y <= box.bottom; ++y) {
    cur.clear();
    if (y < box.bottom) RowSpans(h, outside, y, box.left, box.right, cur);
    if (y == box.bottom || cur != prev) {
      for (auto& [a, b] : prev) out.Add(RECT{a, bandTop, b, y});
      prev = cur;
      bandTop = y;
    }
  }
  DeleteObject(outside);
  return out;
}

Region VisibleRegion(HWND hwnd, bool client) {
  Region rgn;
  Window* w = Win(hwnd);
  if (!w || !IsVisibleChain(hwnd)) return rgn;
  RECT r = hwnd == Desktop() ? ScreenRect() : client ? ClientRectOnScreen(hwnd) : WindowRectOnScreen(hwnd);
  rgn.Add(r);
  rgn.Intersect(ScreenRect());
  for (HWND cur = hwnd; cur && cur != Desktop();) {
    Window* c = Win(cur);
    Window* p = Win(c->parent);
    if (!p) break;
    if (p->hwnd != Desktop()) rgn.Intersect(ClientRectOnScreen(p->hwnd));
    if (IsTopLevel(c) || (c->style & WS_CLIPSIBLINGS)) {
      for (HWND s : p->children) {
        if (s == cur) break;
        Window* sw = Win(s);
        if (sw && (sw->style & WS_VISIBLE)) rgn.Subtract(WindowRectOnScreen(s));
      }
    }
    cur = p->hwnd;
  }
  if (w->style & WS_CLIPCHILDREN) {
    for (HWND c : w->children) {
      Window* cw = Win(c);
      if (cw && (cw->style & WS_VISIBLE)) rgn.Subtract(WindowRectOnScreen(c));
    }
  }
  return rgn;
}

void ExposeScreen(const Region& screenRgn) {
  if (screenRgn.Empty()) return;
  for (HWND h : AllWindowsPreorder(Desktop())) {
    Window* w = Win(h);
    if (!w || !IsVisibleChain(h)) continue;
    Region part = VisibleRegion(h, false);
    part.Intersect(screenRgn);
    if (part.Empty()) continue;
    RECT client = h == Desktop() ? ScreenRect() : ClientRectOnScreen(h);
    Region inClient = part;
    inClient.Intersect(client);
    Region frame = part;
    frame.Subtract(client);
    if (!frame.Empty()) w->ncPaint = true;
    if (!inClient.Empty()) {
      inClient.Offset(-client.left, -client.top);
      InvalidateClient(h, inClient, true, Kids::None);
    }
  }
}

// -- window DCs ---------------------------------------------------------------------------------

namespace {

struct OpenDC {
  HDC hdc;
  HWND hwnd;   // null: the screen
  bool whole;  // GetWindowDC: the whole window
  bool own;    // the CS_OWNDC / CS_CLASSDC DC of the window
};

std::vector<OpenDC>& OpenDCs() {
  static auto* v = new std::vector<OpenDC>;
  return *v;
}

void Place(const OpenDC& d) {
  if (!d.hwnd) return;
  POINT origin = d.whole ? WindowOriginOnScreen(d.hwnd) : ClientOriginOnScreen(d.hwnd);
  if (d.hwnd == Desktop()) origin = POINT{0, 0};
  kv::gdi::SetDCOrigin(d.hdc, origin);
  HRGN vis = MakeHrgn(VisibleRegion(d.hwnd, !d.whole));
  kv::gdi::SetDCVisibleRegion(d.hdc, vis);
  DeleteObject(vis);
}

bool HasOwnDC(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && w->cls && (w->cls->style & (CS_OWNDC | CS_CLASSDC));
}

}  // namespace

HDC OpenWindowDC(HWND hwnd, bool whole, bool common) {
  if (!hwnd) {
    HDC dc = kv::gdi::CreateWindowDC(POINT{0, 0}, nullptr, 0);
    if (dc) OpenDCs().push_back(OpenDC{dc, nullptr, false, false});
    return dc;
  }
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  if (!whole && !common && HasOwnDC(hwnd)) {
    if (!w->ownDC) {
      w->ownDC = kv::gdi::CreateWindowDC(POINT{0, 0}, nullptr, (uintptr_t)HandleToWord(hwnd));
      if (!w->ownDC) return nullptr;
      OpenDCs().push_back(OpenDC{w->ownDC, hwnd, false, true});
    }
    for (auto& d : OpenDCs())
      if (d.hdc == w->ownDC) Place(d);
    return w->ownDC;
  }
  HDC dc = kv::gdi::CreateWindowDC(POINT{0, 0}, nullptr, (uintptr_t)HandleToWord(hwnd));
  if (!dc) return nullptr;
  OpenDC d{dc, hwnd, whole, false};
  Place(d);
  OpenDCs().push_back(d);
  return dc;
}

int CloseWindowDC(HWND hwnd, HDC hdc) {
  auto& v = OpenDCs();
  auto it = std::find_if(v.begin(), v.end(), [&](const OpenDC& d) { return d.hdc == hdc; });
  if (it == v.end()) return 0;
  if (it->own) return 1;  // the window keeps its own DC
  v.erase(it);
  DeleteDC(hdc);
  return 1;
}

void RefreshOpenDCs() {
  for (auto& d : OpenDCs()) Place(d);
}

void ReleaseWindowDCs(HWND hwnd) {
  auto& v = OpenDCs();
  for (auto it = v.begin(); it != v.end();) {
    if (it->hwnd == hwnd) {
      DeleteDC(it->hdc);
      it = v.erase(it);
    } else {
      ++it;
    }
  }
  if (Window* w = Win(hwnd)) w->ownDC = nullptr;
}

void ScreenChanged() {
  // DCs made before draw on the old surface: the windows' own DCs are made again when next asked.
  auto& v = OpenDCs();
  for (auto it = v.begin(); it != v.end();) {
    if (it->own) {
      if (Window* w = Win(it->hwnd)) w->ownDC = nullptr;
      DeleteDC(it->hdc);
      it = v.erase(it);
    } else {
      ++it;
    }
  }
  Window* d = Win(Desktop());
  d->rcWindow = d->rcClient = ScreenRect();
  for (HWND h : AllWindowsPreorder(Desktop())) InvalidateFrame(h);
  ExposeScreen(Region(ScreenRect()));
  RefreshOpenDCs();
}

}  // namespace kv::user

using namespace kv::user;

HDC GetDC(HWND hwnd) {
  if (hwnd && !Win(hwnd)) return nullptr;
  return OpenWindowDC(hwnd, false);
}

HDC GetWindowDC(HWND hwnd) {
  if (hwnd && !Win(hwnd)) return nullptr;
  return OpenWindowDC(hwnd, hwnd != nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) { return CloseWindowDC(hwnd, hdc); }
