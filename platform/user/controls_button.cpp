// The button control: push and default push buttons, check boxes (two- and three-state), radio
// buttons, group boxes and owner-drawn buttons.
//
// A press captures the mouse, pushes the button and takes the focus; while the mouse is captured
// the push follows the pointer in and out; the release inside releases the capture, unpushes,
// changes the check of the automatic kinds and sends BN_CLICKED. Losing the capture by itself
// changes nothing (the platform has no message for it), so a button that the program took the
// capture from stays pushed and its release sends nothing; losing the focus during a press ends
// the press.
#include <algorithm>
#include <vector>

#include "platform/user/controls_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/style_painter.h"

namespace kv::user::controls {
namespace {

constexpr UINT kTypeMask = 0x0F;
constexpr int kTextGap = 4;  // between a check box square and its text

struct Button {
  UINT check = 0;  // 0 unchecked, 1 checked, 2 indeterminate
  bool pushed = false;
  bool focus = false;
  bool pressing = false;  // a mouse or space press is under way
  HFONT font = nullptr;
};

StateTable<Button>& Buttons() {
  static auto* t = new StateTable<Button>;
  return *t;
}

UINT TypeOf(HWND hwnd) { return (UINT)GetWindowLong(hwnd, GWL_STYLE) & kTypeMask; }

bool IsPush(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON; }
bool IsCheck(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool Is3State(UINT t) { return t == BS_3STATE || t == BS_AUTO3STATE; }

void DrawLabel(HWND hwnd, HDC dc, RECT r, UINT format, bool enabled, bool focus) {
  std::string text = WindowText(hwnd);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT calc = r;
  DrawText(dc, text.c_str(), -1, &calc, format | DT_CALCRECT);
  // Centre the measured text in r the way the format asks.
  int w = calc.right - calc.left, h = calc.bottom - calc.top;
  RECT t = r;
  if (format & DT_CENTER) t.left = r.left + (r.right - r.left - w) / 2;
  t.right = t.left + w;
  if (format & DT_VCENTER) t.top = r.top + (r.bottom - r.top - h) / 2;
  t.bottom = t.top + h;
  DrawText(dc, text.c_str(), -1, &t, (format & ~(DT_CENTER | DT_VCENTER)) | DT_NOCLIP);
  SetBkMode(dc, oldMode);
  if (focus && !text.empty()) {
    RECT f{t.left - 1, t.top - 1, t.right + 1, t.bottom + 1};
    IntersectRect(&f, &f, &r);
    style::FocusRect(dc, f);
  }
}

void PaintButton(HWND hwnd, HDC dc, UINT action) {
  Button* b = Buttons().Get(hwnd);
  if (!b || !dc) return;
  UINT type = TypeOf(hwnd);
  RECT r = ClientRect(hwnd);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(b->font));
  HBRUSH brush = ControlColor(hwnd, dc, CTLCOLOR_BTN);

  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = (UINT)GetDlgCtrlID(hwnd);
    dis.itemAction = action;
    dis.itemState = (b->pushed ? ODS_SELECTED : 0) | (b->focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = r;
    SelectObject(dc, oldFont);
    SendDrawItem(GetParent(hwnd), dis);
    return;
  }

  if (IsPush(type)) {
    if (brush) FillRect(dc, &r, brush);
    RECT face = style::PushButton(dc, r, b->pushed, type == BS_DEFPUSHBUTTON);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT label{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    DrawLabel(hwnd, dc, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled, b->focus);
  } else if (type == BS_GROUPBOX) {
    int h = FontHeight(b->font);
    RECT band{r.left, r.top, r.right, r.top + h};
    if (brush) FillRect(dc, &band, brush);
    std::string text = WindowText(hwnd);
    RECT calc{0, 0, 0, 0};
    DrawText(dc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    int textLeft = r.left + FontAverageWidth(b->font);
    RECT frame{r.left, r.top + h / 2, r.right, r.bottom};
    if (text.empty())
      style::GroupFrame(dc, frame, frame.left, frame.left);
    else
      style::GroupFrame(dc, frame, textLeft - 2, textLeft + (calc.right - calc.left) + 2);
    RECT label{textLeft, r.top, r.right, r.top + h};
    DrawLabel(hwnd, dc, label, DT_LEFT | DT_SINGLELINE, enabled, false);
  } else {
    if (brush) FillRect(dc, &r, brush);
    bool leftText = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
    RECT boxArea = r;
    if (leftText) boxArea.left = r.right - style::kCheckBoxSize;
    if (IsRadio(type))
      style::RadioButton(dc, boxArea, b->check != 0, b->pushed);
    else
      style::CheckBox(dc, boxArea, b->check != 0, b->check == 2, b->pushed);
    RECT label = r;
    if (leftText)
      label.right = boxArea.left - kTextGap;
    else
      label.left = r.left + style::kCheckBoxSize + kTextGap;
    DrawLabel(hwnd, dc, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled, b->focus);
  }
  SelectObject(dc, oldFont);
}

// Draws at once, as the platform's buttons do when their state changes.
void Redraw(HWND hwnd, UINT action) {
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  PaintButton(hwnd, dc, action);
  ReleaseDC(hwnd, dc);
}

void SetPushed(HWND hwnd, bool pushed) {
  Button* b = Buttons().Get(hwnd);
  if (!b || b->pushed == pushed) return;
  b->pushed = pushed;
  Redraw(hwnd, ODA_SELECT);
}

// The first control of hwnd's group and the controls up to the next group (WS_GROUP starts one).
std::vector<HWND> GroupOf(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  std::vector<HWND> siblings;
  for (HWND c = GetWindow(parent ? parent : hwnd, GW_CHILD); parent && c; c = GetWindow(c, GW_HWNDNEXT))
    siblings.push_back(c);
  size_t at = std::find(siblings.begin(), siblings.end(), hwnd) - siblings.begin();
  if (at == siblings.size()) return {hwnd};
  size_t first = at;
  while (first > 0 && !(GetWindowLong(siblings[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t end = at + 1;
  while (end < siblings.size() && !(GetWindowLong(siblings[end], GWL_STYLE) & WS_GROUP)) ++end;
  return std::vector<HWND>(siblings.begin() + first, siblings.begin() + end);
}

// What a completed click does to an automatic button, before BN_CLICKED.
void ClickEffect(HWND hwnd) {
  Button* b = Buttons().Get(hwnd);
  if (!b) return;
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, b->check ? 0 : 1, 0);
      break;
    case BS_AUTO3STATE:
      SendMessage(hwnd, BM_SETCHECK, b->check == 2 ? 0 : b->check + 1, 0);
      break;
    case BS_AUTORADIOBUTTON:
      for (HWND other : GroupOf(hwnd))
        if (other != hwnd && (SendMessage(other, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_RADIOBUTTON)) ==
                                 (DLGC_BUTTON | DLGC_RADIOBUTTON))
          SendMessage(other, BM_SETCHECK, 0, 0);
      SendMessage(hwnd, BM_SETCHECK, 1, 0);
      break;
    default:
      break;
  }
}

// The end of a press: `inside` when it was released over the button.
void EndPress(HWND hwnd, bool inside) {
  Button* b = Buttons().Get(hwnd);
  if (!b || !b->pressing) return;
  b->pressing = false;
  bool wasPushed = b->pushed;
  SetPushed(hwnd, false);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!wasPushed || !inside || !IsWindow(hwnd)) return;
  ClickEffect(hwnd);
  if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

void StartPress(HWND hwnd) {
  Button* b = Buttons().Get(hwnd);
  if (!b) return;
  SetCapture(hwnd);
  b->pressing = true;
  SetPushed(hwnd, true);
  if (IsWindow(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
}

LRESULT DlgCode(UINT type) {
  switch (type) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
  }
}

}  // namespace

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) Buttons().Create(hwnd);
  Button* b = Buttons().Get(hwnd);
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  UINT type = TypeOf(hwnd);
  switch (msg) {
    case WM_NCDESTROY:
      Buttons().Erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DlgCode(type);
    case WM_PAINT: {
      PaintScope ps(hwnd, b->font, wParam);
      PaintButton(hwnd, ps.dc(), ODA_DRAWENTIRE);
      return 0;
    }
    case WM_ENABLE:
    case WM_SETTEXT: {
      LRESULT r = msg == WM_SETTEXT ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
      Redraw(hwnd, ODA_DRAWENTIRE);
      return r;
    }
    case WM_SETFONT:
      b->font = (HFONT)wParam;
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)b->font;
    case WM_LBUTTONDBLCLK:
      if (type == BS_USERBUTTON || IsRadio(type) || type == BS_OWNERDRAW) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      StartPress(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (b->pressing && GetCapture() == hwnd) SetPushed(hwnd, PtInside(ClientRect(hwnd), PointOf(lParam)));
      return 0;
    case WM_LBUTTONUP:
      // Without the capture (the program took it) the release does nothing and the push stays.
      if (b->pressing && GetCapture() == hwnd)
        EndPress(hwnd, PtInside(ClientRect(hwnd), PointOf(lParam)));
      else
        b->pressing = false;
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !b->pressing && type != BS_GROUPBOX) {
        b->pressing = true;
        SetPushed(hwnd, true);
        SetCapture(hwnd);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->pressing) EndPress(hwnd, true);
      return 0;
    case WM_SETFOCUS:
      b->focus = true;
      Redraw(hwnd, ODA_FOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focus = false;
      Redraw(hwnd, ODA_FOCUS);
      if ((b = Buttons().Get(hwnd)) && b->pressing && GetCapture() == hwnd) {
        b->pressing = false;
        SetPushed(hwnd, false);
        ReleaseCapture();
      }
      return 0;
    case WM_CANCELMODE:
      if (b->pressing) {
        b->pressing = false;
        SetPushed(hwnd, false);
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case BM_GETCHECK:
      return IsCheck(type) || IsRadio(type) ? b->check : 0;
    case BM_SETCHECK: {
      if (!IsCheck(type) && !IsRadio(type)) return 0;
      UINT v = (UINT)wParam;
      if (v > 2 || (v == 2 && !Is3State(type))) v = 1;
      if (IsRadio(type)) {
        // The checked radio button of a group is the one Tab goes to.
        LONG style = GetWindowLong(hwnd, GWL_STYLE);
        SetWindowLong(hwnd, GWL_STYLE, v ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
      }
      if (b->check != v) {
        b->check = v;
        Redraw(hwnd, ODA_SELECT);
      }
      return 0;
    }
    case BM_GETSTATE:
      return (LRESULT)(b->check | (b->pushed ? 0x0004 : 0) | (b->focus ? 0x0008 : 0));
    case BM_SETSTATE:
      SetPushed(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLong(hwnd, GWL_STYLE);
      SetWindowLong(hwnd, GWL_STYLE, (style & ~(LONG)kTypeMask) | (LONG)(wParam & kTypeMask));
      if (lParam) Redraw(hwnd, ODA_DRAWENTIRE);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kv::user::controls

namespace kv::user::dialogs {

void ClickButton(HWND button) {
  using namespace kv::user::controls;
  if (!Buttons().Get(button)) {
    // Not one of ours (a custom class): it hears the press and the release.
    SendMessage(button, WM_LBUTTONDOWN, 0, 0);
    SendMessage(button, WM_LBUTTONUP, 0, 0);
    return;
  }
  ClickEffect(button);
  if (IsWindow(button)) NotifyParent(button, BN_CLICKED);
}

}  // namespace kv::user::dialogs
