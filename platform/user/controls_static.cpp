// The static control: text (left, centred, right, simple, without word wrap), filled rectangles,
// frames and icons; and DrawIcon. Statics are transparent to the mouse and never take the focus.
#include "platform/user/controls_internal.h"
#include "platform/user/hooks.h"
#include "platform/user/icon_image.h"
#include "platform/user/style_painter.h"

namespace kv::user::controls {
namespace {

// Draws static controls and icons. Each window has a small record of its font and icon, made at
// WM_NCCREATE and erased at WM_NCDESTROY; a message that finds no record goes straight to
// DefWindowProc. WM_PAINT and the immediate Redraw both end in PaintStatic, which picks its
// drawing from the type bits of the window style. Icon statics go on to DrawIcon, which draws
// stock icons from GDI shapes and a module's icons pixel by pixel from their resource.
constexpr UINT kTypeMask = 0x1F;
constexpr int kIconSize = 32;

struct Static {
  HFONT font = nullptr;
  HICON icon = nullptr;
};

StateTable<Static>& Statics() {
  static auto* t = new StateTable<Static>;
  return *t;
}

// The type is a number in the low five bits, not a set of flags, so it must be compared for
// equality. Style 0x50000081 gives 1, SS_CENTER; the 0x80 bit, SS_NOPREFIX, lies outside the mask
// and is tested on the full style.
UINT TypeOf(HWND hwnd) { return (UINT)GetWindowLong(hwnd, GWL_STYLE) & kTypeMask; }

bool IsText(UINT t) {
  return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP;
}

void PaintStatic(HWND hwnd, HDC dc) {
  Static* s = Statics().Get(hwnd);
  if (!s || !dc) return;
  UINT type = TypeOf(hwnd);
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  RECT r = ClientRect(hwnd);
  switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      // Rectangles and frames return before ControlColor is called, so their colours come from the
      // system colours alone.
      int color = type == SS_BLACKRECT ? COLOR_WINDOWFRAME : type == SS_GRAYRECT ? COLOR_BACKGROUND : COLOR_WINDOW;
      FillRect(dc, &r, GetSysColorBrush(color));
      return;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      // Only the frame: what the owner draws inside stays.
      int color = type == SS_BLACKFRAME ? COLOR_WINDOWFRAME : type == SS_GRAYFRAME ? COLOR_BACKGROUND : COLOR_WINDOW;
      style::Frame(dc, r, color);
      return;
    }
    case SS_ICON: {
      HBRUSH brush = ControlColor(hwnd, dc, CTLCOLOR_STATIC);
      if (brush) FillRect(dc, &r, brush);
      if (s->icon) DrawIcon(dc, 0, 0, s->icon);
      return;
    }
    default:
      break;
  }
  if (!IsText(type)) return;
  // The font goes in before the text is laid out and the old one comes back at the end, since the
  // DC belongs to the caller.
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(s->font));
  HBRUSH brush = ControlColor(hwnd, dc, CTLCOLOR_STATIC);
  if (brush) FillRect(dc, &r, brush);
  // This has to follow ControlColor: a text colour set during that call would otherwise replace
  // the disabled grey.
  if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  UINT format = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER:
      format |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      format |= DT_LEFT | DT_SINGLELINE;
      break;
    // Only SS_LEFT gets here, because IsText has already turned away the types that are not text.
    default:
      format |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  std::string text = WindowText(hwnd);
  DrawText(dc, text.c_str(), -1, &r, format);
  SelectObject(dc, oldFont);
}

// Paints at once instead of invalidating, so a new text or enabled state shows without waiting for
// a WM_PAINT. A hidden window is skipped.
void Redraw(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  PaintStatic(hwnd, dc);
  ReleaseDC(hwnd, dc);
}

void SetIcon(HWND hwnd, Static* s, HICON icon) {
  s->icon = icon;
  // Only a real icon resizes the control, to 32 by 32; clearing the icon keeps the present size.
  // SWP_NOMOVE makes the two zeros for the position irrelevant.
  if (icon) SetWindowPos(hwnd, nullptr, 0, 0, kIconSize, kIconSize, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The stock icon a handle stands for (IDI_HAND's number ...), 0 for others.
int StockIconId(HICON icon) {
  // Comparing handles works because LoadIcon returns the existing handle when the same stock id is
  // loaded again. If that sharing were dropped, no stock icon would be recognised here.
  for (int id = 32512; id <= 32516; ++id)
    if (LoadIcon(nullptr, MAKEINTRESOURCE(id)) == icon) return id;
  return 0;
}

void Disc(HDC dc, int x, int y, COLORREF fill) {
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The disc keeps one pixel free on each side: at x = 0 its bounding box runs from 1 to 31.
  Ellipse(dc, x + 1, y + 1, x + kIconSize - 1, y + kIconSize - 1);
  SelectObject(dc, oldPen);
  // The brush must be out of the DC before it is deleted. The pen is a stock object and is not
  // deleted.
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void Glyph(HDC dc, int x, int y, const char* text, COLORREF color) {
  // A negative height asks for a character height of 22 units rather than a cell height.
  HFONT font = CreateFont(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, color);
  RECT r{x, y, x + kIconSize, y + kIconSize};
  DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, mode);
  SelectObject(dc, old);
  DeleteObject(font);
}

// A module's icon as its resource draws it: the colour where the mask is 0, the screen XOR the
// colour where it is 1. False when the icon has no image to draw.
bool DrawIconImage(HDC dc, int x, int y, HICON icon) {
  kv::user::CursorSource source;
  kv::user::IconBitmap image;
  // CursorSourceOf must come first, as it fills the source that the later tests read. Stock
  // handles are refused because they have no resource behind them.
  if (!kv::user::CursorSourceOf(icon, &source) || source.stockId ||
      !kv::user::LoadIconBitmap(source.instance, source.name, !source.icon, &image))
    return false;
  for (int py = 0; py < image.height; ++py)
    for (int px = 0; px < image.width; ++px) {
      // Colour and mask are stored row by row with one entry per pixel: at width 32, row 2 and
      // column 5 give 69.
      const size_t i = static_cast<size_t>(py) * image.width + px;
      const COLORREF c = image.color[i];
      if (!image.mask[i]) {
        // Where the mask is 1 and the colour is 0, the XOR would change nothing, so that pixel is
        // not touched at all.
        SetPixel(dc, x + px, y + py, c);
      } else if (c) {
        const COLORREF under = GetPixel(dc, x + px, y + py);
        // A white colour over a white pixel gives 0, black. GetPixel returns CLR_INVALID outside
        // the clipping region, and that value must not be mixed into a colour.
        if (under != CLR_INVALID) SetPixel(dc, x + px, y + py, (under ^ c) & 0xFFFFFF);
      }
    }
  return true;
}

}  // namespace

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The record must exist before the lookup below. WM_NCCREATE then falls through to
  // DefWindowProc, which stores the window text.
  if (msg == WM_NCCREATE) Statics().Create(hwnd);
  Static* s = Statics().Get(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      Statics().Erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
      auto* cs = (CREATESTRUCT*)lParam;
      if (TypeOf(hwnd) == SS_ICON && cs && cs->lpszName) {
        // If no icon is found, SetIcon stores null: the control keeps its size and paints only its
        // background.
        LPCSTR name = cs->lpszName;
        // A template names an icon by text, or as "#n" for a number.
        SetIcon(hwnd, s, LoadIcon(cs->hInstance, name));
      }
      return 0;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_PAINT: {
      PaintScope ps(hwnd, s->font, wParam);
      PaintStatic(hwnd, ps.dc());
      return 0;
    }
    case WM_SETTEXT: {
      // The text is stored first, because Redraw reads it back from the window.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (IsText(TypeOf(hwnd))) Redraw(hwnd);
      return r;
    }
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETFONT:
      // The font is only borrowed: it is not deleted here when replaced or when the window goes.
      s->font = (HFONT)wParam;
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)s->font;
    case STM_GETICON:
      return (LRESULT)s->icon;
    case STM_SETICON: {
      HICON old = s->icon;
      SetIcon(hwnd, s, (HICON)wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The previous icon is handed back and not destroyed, so it remains the caller's to deal
      // with.
      return (LRESULT)old;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kv::user::controls

using namespace kv::user::controls;

// Returns TRUE for any icon handle that is not null, even one that is unknown; that one gets the
// small window as a placeholder.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  if (!dc || !icon) return FALSE;
  switch (StockIconId(icon)) {
    case 32513:  // IDI_HAND
      Disc(dc, x, y, RGB(255, 0, 0));
      Glyph(dc, x, y, "X", RGB(255, 255, 255));
      break;
    case 32514:  // IDI_QUESTION
      Disc(dc, x, y, RGB(255, 255, 255));
      Glyph(dc, x, y, "?", RGB(0, 0, 128));
      break;
    case 32515:  // IDI_EXCLAMATION
      Disc(dc, x, y, RGB(255, 255, 0));
      Glyph(dc, x, y, "!", RGB(0, 0, 0));
      break;
    case 32516:  // IDI_ASTERISK
      Disc(dc, x, y, RGB(255, 255, 255));
      Glyph(dc, x, y, "i", RGB(0, 0, 255));
      break;
    default: {  // IDI_APPLICATION, and a module's icon without an image: a small window
      if (DrawIconImage(dc, x, y, icon)) break;
      // At x = y = 0 the window is {2, 4, 30, 28} and its caption bar {3, 5, 29, 10}, which lies
      // just inside the one-pixel frame.
      RECT r{x + 2, y + 4, x + kIconSize - 2, y + kIconSize - 4};
      FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      kv::user::style::Frame(dc, r, COLOR_WINDOWFRAME);
      RECT bar{r.left + 1, r.top + 1, r.right - 1, r.top + 6};
      FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
      break;
    }
  }
  return TRUE;
}
