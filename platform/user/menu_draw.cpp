// Measuring and drawing menus in the classic look: the bar in a window's non-client area (items
// left to right, wrapping into further rows), pop-ups as a column of items with a check mark
// column, the accelerator text right-aligned and an arrow for pop-up items.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/menu_internal.h"
#include "platform/user/style_painter.h"
#include "platform/user/wm.h"

namespace kv::user::menu {
namespace {

// Layout and painting meet in the rect kept in each Item: the layout functions write it, and the
// paint functions and the menu loop's hit tests read it back. PaintBar lays the bar out again
// before it draws, while PaintPopup relies on LayoutPopup having run for the current items. Text
// is measured in the system font on a screen DC and drawn in the same font, so that measured and
// drawn widths agree. Highlight, gray and check mark come from the item flags alone, so a caller
// changes the flags first and then asks for a repaint.
constexpr int kBarPad = 8;        // room on each side of a bar item's text
constexpr int kCheckColumn = 16;  // pop-ups: the check mark column left of the text
constexpr int kArrowColumn = 14;  // pop-ups: the arrow column at the right
constexpr int kAccelGap = 16;     // pop-ups: between the text and the accelerator text
constexpr int kSeparatorHeight = 8;

// The system font in a screen DC, for measuring.
class MeasureDC {
 public:
  // Without a screen DC the object still works: Width gives 0 and Height gives 16.
  MeasureDC() : dc_(GetDC(nullptr)) { old_ = dc_ ? SelectObject(dc_, GetStockObject(SYSTEM_FONT)) : nullptr; }
  ~MeasureDC() {
    if (!dc_) return;
    SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
  }
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
  int Width(const std::string& s) const {
    if (!dc_ || s.empty()) return 0;
    SIZE sz{};
    GetTextExtentPoint(dc_, s.c_str(), (int)s.size(), &sz);
    return sz.cx;
  }
  int Height() const {
    TEXTMETRIC tm{};
    if (!dc_ || !GetTextMetrics(dc_, &tm)) return 16;
    return tm.tmHeight;
  }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The sizing frame wins over the dialog frame, and that over the thin border. WS_CAPTION is
// WS_BORDER and WS_DLGFRAME together, so a captioned window fails the WS_DLGFRAME comparison and
// falls through to the border width.
int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME) return GetSystemMetrics(SM_CXDLGFRAME);
  return (style & WS_BORDER) ? GetSystemMetrics(SM_CXBORDER) : 0;
}

// Text colour and background of an item as it stands.
void ItemColours(HDC hdc, const Item& it, const RECT& r) {
  bool hilite = (it.flags & MF_HILITE) != 0;
  FillRect(hdc, &r, GetSysColorBrush(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
  // Gray wins over the highlight for the text, but a highlighted gray item keeps the highlight
  // background. The text colour stays set in the DC, where PaintPopup reads it back for the check
  // mark.
  if (it.flags & MF_GRAYED)
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  else
    SetTextColor(hdc, GetSysColor(hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
}

void CheckMark(HDC hdc, const RECT& r, COLORREF colour) {
  int cx = r.left + kCheckColumn / 2, cy = (r.top + r.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(hdc, pen);
  // Two strokes one pixel apart make the mark two pixels thick. With r from (0, 0) and 20 high,
  // the first runs (4, 9), (6, 11), (11, 6).
  for (int d = 0; d < 2; ++d) {
    POINT pts[3] = {{cx - 4, cy - 1 + d}, {cx - 2, cy + 1 + d}, {cx + 3, cy - 4 + d}};
    Polyline(hdc, pts, 3);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

}  // namespace

int LayoutBar(HMENU hmenu, int left, int top, int width) {
  Menu* m = Get(hmenu);
  int rowHeight = GetSystemMetrics(SM_CYMENU);
  // A stale or null handle still counts as one row.
  if (!m) return rowHeight;
  MeasureDC measure;
  int x = left, y = top, right = left + std::max(width, 0);
  for (Item& it : m->items) {
    int w = (it.flags & MF_SEPARATOR) ? kBarPad : measure.Width(DisplayText(LabelPart(it.text))) + 2 * kBarPad;
    bool breakHere = (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) != 0;
    // The first item of a row never wraps, so an item wider than the bar gets a row of its own and
    // no row stays empty. With width 100 and items 60, 50 and 120 wide, each lands on its own row
    // and the result is three rows.
    if (x > left && (breakHere || x + w > right)) {
      x = left;
      y += rowHeight;
    }
    // The bottom stops one line short of the next row; HitBar counts that line as part of the
    // item.
    it.rect = RECT{x, y, x + w, y + rowHeight - 1};
    x += w;
  }
  return y - top + rowHeight;
}

RECT BarRect(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || (w->style & WS_CHILD) || !w->menu || w->iconic) return RECT{};
  int f = FrameWidth(w->style, w->exStyle);
  int top = f + ((w->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0);
  // The client rectangle in window coordinates: the bar ends on the line above it.
  int clientTop = w->rcClient.top - w->rcWindow.top;
  int clientLeft = w->rcClient.left - w->rcWindow.left;
  // A vertical scroll bar lies outside the client area, so its width is added back to make the bar
  // span it.
  int right = w->rcClient.right - w->rcWindow.left + ((w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  if (clientTop - 1 <= top) return RECT{};
  return RECT{clientLeft, top, right, clientTop - 1};
}

int FrameWidthOf(HWND hwnd) {
  Window* w = Win(hwnd);
  return w ? FrameWidth(w->style, w->exStyle) : 0;
}

// Runs the real layout to count the rows. This leaves the item rectangles placed from top 0, so
// they must be laid out again before they are drawn or hit-tested.
int BarHeightForWindowWidth(HWND hwnd, HMENU hmenu, int windowWidth) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  int f = FrameWidth(w->style, w->exStyle);
  return LayoutBar(hmenu, f, 0, windowWidth - 2 * f);
}

void PaintBar(HWND hwnd, HMENU hmenu, HDC hdc, const RECT& bar) {
  FillRect(hdc, &bar, GetSysColorBrush(COLOR_MENU));
  Menu* m = Get(hmenu);
  if (!m) return;
  LayoutBar(hmenu, bar.left, bar.top, bar.right - bar.left);
  // Saving the DC lets one RestoreDC undo the clip region, the font and the background mode.
  int saved = SaveDC(hdc);
  IntersectClipRect(hdc, bar.left, bar.top, bar.right, bar.bottom);
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  SetBkMode(hdc, TRANSPARENT);
  for (const Item& it : m->items) {
    if (it.flags & MF_SEPARATOR) continue;
    RECT r = it.rect;
    ItemColours(hdc, it, r);
    std::string label = LabelPart(it.text);
    // The label keeps its '&', which DrawText turns into the underline; the layout measured it
    // without the prefix.
    DrawText(hdc, label.c_str(), (int)label.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  RestoreDC(hdc, saved);
}

void RepaintBar(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  RECT bar = BarRect(hwnd);
  if (bar.right <= bar.left || bar.bottom <= bar.top) return;
  // The bar lies outside the client area, so it needs the window DC.
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  PaintBar(hwnd, GetMenu(hwnd), dc, bar);
  ReleaseDC(hwnd, dc);
}

SIZE LayoutPopup(HMENU hmenu) {
  Menu* m = Get(hmenu);
  if (!m) return SIZE{0, 0};
  MeasureDC measure;
  int itemHeight = std::max(measure.Height() + 4, 16);
  int label = 0, accel = 0;
  for (const Item& it : m->items) {
    if (it.flags & MF_SEPARATOR) continue;
    label = std::max(label, measure.Width(DisplayText(LabelPart(it.text))));
    accel = std::max(accel, measure.Width(DisplayText(AcceleratorPart(it.text))));
  }
  // The accelerator column and its gap exist only if some item has an accelerator. With label 60
  // and accelerator 40 the width is 16 + 60 + 16 + 40 + 14 = 146; without accelerators it is 90.
  int width = kCheckColumn + label + (accel ? kAccelGap + accel : 0) + kArrowColumn;
  int y = 0;
  for (Item& it : m->items) {
    int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : itemHeight;
    // Each item spans the full width, so the highlight and the hit test cover the columns too.
    it.rect = RECT{0, y, width, y + h};
    y += h;
  }
  return SIZE{width, y};
}

void PaintPopup(HMENU hmenu, HDC hdc, const RECT& client) {
  FillRect(hdc, &client, GetSysColorBrush(COLOR_MENU));
  Menu* m = Get(hmenu);
  if (!m) return;
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  SetBkMode(hdc, TRANSPARENT);
  for (const Item& it : m->items) {
    RECT r = it.rect;
    if (it.flags & MF_SEPARATOR) {
      style::HLine(hdc, r.left, r.right, (r.top + r.bottom) / 2, COLOR_WINDOWFRAME);
      continue;
    }
    ItemColours(hdc, it, r);
    COLORREF text = GetTextColor(hdc);
    if (it.flags & MF_CHECKED) CheckMark(hdc, r, text);
    // Label and accelerator share this box, one drawn from each end; LayoutPopup made it wide
    // enough to keep them apart.
    RECT t{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    std::string label = LabelPart(it.text), accel = AcceleratorPart(it.text);
    DrawText(hdc, label.c_str(), (int)label.size(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!accel.empty()) DrawText(hdc, accel.c_str(), (int)accel.size(), &t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (it.popup) {
      RECT a{r.right - kArrowColumn, r.top, r.right - 2, r.bottom};
      // The same precedence as in ItemColours, but as a system colour index, which ArrowGlyph
      // takes.
      int colour = (it.flags & MF_GRAYED)   ? COLOR_GRAYTEXT
                   : (it.flags & MF_HILITE) ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_MENUTEXT;
      style::ArrowGlyph(hdc, a, style::Arrow::Right, colour);
    }
  }
}

}  // namespace kv::user::menu
