// Dialogs: the dialog class, making a dialog from its template, DefDlgProc, base units.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/misc.h"
#include "platform/kernel/resource.h"
#include "platform/user/controls_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/hooks.h"
#include "platform/user/wm.h"

namespace kv::user::dialogs {
namespace {

// Turns dialog templates into windows and supplies the window procedure they share. The
// CreateDialog calls find template bytes, CreateFromBytes parses them, and CreateFromTemplate
// builds the window and its controls before sending WM_INITDIALOG. Later messages enter
// DefDlgProc, which offers them to the application's procedure first and leaves the rest to
// DefaultProcessing. Both paths meet in the DialogState that States() keeps per window until
// WM_NCDESTROY. Application code run by a message may destroy the dialog, so handles are tested
// again after such calls.
constexpr ATOM kDialogAtom = 0x8002;
constexpr int kScreenDpi = 96;
constexpr int kMaxPoints = 72;

// Built at first use and not deleted, so no destructor runs for it at program exit.
controls::StateTable<DialogState>& States() {
  static auto* t = new controls::StateTable<DialogState>;
  return *t;
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// MulDiv rounds to nearest: 5 units at baseX 7 are 35/4, so 9 pixels.
int ToPixelsX(int v, const DialogState& s) { return MulDiv(v, s.baseX, 4); }
int ToPixelsY(int v, const DialogState& s) { return MulDiv(v, s.baseY, 8); }

// The first BS_DEFPUSHBUTTON of the template, the default button until DM_SETDEFID says otherwise.
int TemplateDefaultId(const DialogTemplate& t) {
  // The low four style bits hold the button kind, so they are compared apart from the other
  // styles.
  for (const ItemTemplate& it : t.items)
    if (!it.cls.isId && strcasecmp(it.cls.text.c_str(), "BUTTON") == 0 && (it.style & 0x0F) == BS_DEFPUSHBUTTON)
      return it.id;
  return 0;
}

// A text name is returned as a pointer into keep, so keep must outlive the call that uses it and
// stay unchanged until then.
LPCSTR NameArg(const kv::ResName& n, std::string& keep) {
  if (n.isId) return MAKEINTRESOURCE(n.id);
  keep = n.text;
  return keep.c_str();
}

// When the focus is already outside the dialog, the control saved earlier is kept.
void SaveFocus(HWND dlg, DialogState* s) {
  HWND f = GetFocus();
  if (f && IsChild(dlg, f)) s->focusSave = f;
}

// Gives the focus back to the control that last had it, or to the first tab stop.
void RestoreFocus(HWND dlg, DialogState* s, bool select) {
  HWND target = s->focusSave;
  // The saved control may be gone by now; style 0 then fails the WS_VISIBLE test below and the
  // first tab stop is taken.
  DWORD style = target && IsWindow(target) ? (DWORD)GetWindowLong(target, GWL_STYLE) : 0;
  if (!target || !IsChild(dlg, target) || (style & WS_DISABLED) || !(style & WS_VISIBLE))
    target = GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (!target) return;
  if (select)
    DlgSetFocus(dlg, target);
  else
    SetFocus(target);
}

// Messages whose answer is the dialog procedure's own return value, not DWL_MSGRESULT.
bool AnswersDirectly(UINT msg) {
  return msg == WM_CTLCOLOR || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM ||
         msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

// What DefDlgProc does when the dialog procedure left a message alone.
LRESULT DefaultProcessing(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* s = StateOf(hwnd);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = (HDC)wParam;
      // Asking the dialog itself lets its procedure choose the background brush; DefWindowProc is
      // the fallback.
      HBRUSH brush = (HBRUSH)SendMessage(hwnd, WM_CTLCOLOR, wParam, MAKELPARAM(HandleToWord(hwnd), CTLCOLOR_DLG));
      if (!brush)
        brush = (HBRUSH)DefWindowProc(hwnd, WM_CTLCOLOR, wParam, MAKELPARAM(HandleToWord(hwnd), CTLCOLOR_DLG));
      RECT r;
      GetClientRect(hwnd, &r);
      if (dc && brush) FillRect(dc, &r, brush);
      return 1;
    }
    case WM_SHOWWINDOW:
      if (!wParam && s) SaveFocus(hwnd, s);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ACTIVATE:
      if (!s) return 0;
      // Reactivation passes select = false, so the text selection and the default button are not
      // touched, unlike on WM_SETFOCUS.
      if (LOWORD(wParam) == WA_INACTIVE)
        SaveFocus(hwnd, s);
      else if (IsWindowVisible(hwnd) && !s->ended)
        RestoreFocus(hwnd, s, false);
      return 0;
    case WM_SETFOCUS:
      // A dialog hands the focus on to its controls (not while it is being made, nor once ended).
      if (s && !s->ended && IsWindowVisible(hwnd)) RestoreFocus(hwnd, s, true);
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // Closing acts as a press of Cancel: a disabled Cancel button blocks it, a missing one does
      // not. The command is posted, so it is handled after WM_CLOSE has returned.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(HandleToWord(cancel), BN_CLICKED));
      return 0;
    }
    case WM_GETFONT:
      return s ? (LRESULT)s->font : 0;
    case WM_SETFONT:
      // CreateFromTemplate stores the font in the state itself; the message only lets the dialog
      // procedure learn of it.
      return 0;
    case DM_GETDEFID:
      if (s && !s->ended && s->defId) return MAKELRESULT(s->defId, DC_HASDEFID);
      return 0;
    case DM_SETDEFID: {
      if (!s) return FALSE;
      int old = s->defId;
      s->defId = (int)LOWORD(wParam);
      HWND oldButton = old ? GetDlgItem(hwnd, old) : nullptr;
      // WM_GETDLGCODE is asked first so that BM_SETSTYLE goes only to push buttons, and only to
      // those whose look must change.
      if (oldButton && old != s->defId && (SendMessage(oldButton, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessage(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      HWND newButton = s->defId ? GetDlgItem(hwnd, s->defId) : nullptr;
      if (newButton && (SendMessage(newButton, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      // With a nonzero low word in lParam, wParam is the control itself; otherwise wParam is a
      // direction, nonzero meaning backwards.
      if (LOWORD(lParam)) {
        target = (HWND)wParam;
      } else {
        // The focus may be in a window nested inside a control, but the tab order knows only
        // direct children.
        HWND from = ChildOf(hwnd, GetFocus());
        target = GetNextDlgTabItem(hwnd, from, wParam != 0);
      }
      if (target && IsChild(hwnd, target)) DlgSetFocus(hwnd, target);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

DialogState* StateOf(HWND hwnd) { return States().Get(hwnd); }

void RegisterDialogClass() {
  WmState& wm = Wm();
  auto c = std::make_shared<WndClass>();
  c->atom = kDialogAtom;
  c->name = "#32770";
  c->style = CS_DBLCLKS | CS_SAVEBITS;
  c->proc = DialogClassProc;
  // Reserves the window words behind the DWL_ offsets; DefDlgProc reads DWL_MSGRESULT from them.
  c->cbWndExtra = DLGWINDOWEXTRA;
  c->hCursor = StockCursor(IDC_ARROW);
  c->system = true;
  wm.classes.push_back(c);
}

// The width is the mean over 52 letters, and adding 26 rounds it to nearest: an extent of 390
// gives 416/52 = 8. Both units are at least 1. The old font is selected back so that the caller's
// font is free of the DC.
POINT BaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint(dc, kLetters, 52, &size);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return POINT{std::max(1, (int)(size.cx + 26) / 52), std::max(1, (int)tm.tmHeight)};
}

HWND ChildOf(HWND dlg, HWND hwnd) {
  for (HWND h = hwnd; h; h = GetParent(h)) {
    // For a window without WS_CHILD, GetParent gives the owner, so climbing on would count an
    // owned pop-up as part of the dialog.
    if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) return nullptr;
    if (GetParent(h) == dlg) return h;
  }
  return nullptr;
}

void DlgSetFocus(HWND dlg, HWND ctl) {
  if (!ctl) return;
  LRESULT code = SendMessage(ctl, WM_GETDLGCODE, 0, 0);
  // The range 0 to -1 selects the whole text.
  if (code & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, MAKELPARAM(0, -1));
  // The push button with the focus is the one Enter presses; without one, the dialog's default.
  DialogState* s = StateOf(dlg);
  if (s) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      LRESULT cc = SendMessage(c, WM_GETDLGCODE, 0, 0);
      // Example: with OK as defId, focus on a Help button makes Help the default and OK plain;
      // moving on to an edit reverses both. defId itself stays unchanged, which is how the way
      // back is known.
      bool wantDefault = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? c == ctl : GetDlgCtrlID(c) == s->defId;
      if ((cc & DLGC_DEFPUSHBUTTON) && !wantDefault) SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if ((cc & DLGC_UNDEFPUSHBUTTON) && wantDefault) SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
  }
  SetFocus(ctl);
}

HWND CreateFromTemplate(HINSTANCE hinst, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  RegisterSystemClasses();
  HFONT font = nullptr;
  // A template's point size is taken up to kMaxPoints; beyond that no dialog is readable.
  if ((t.style & DS_SETFONT) && t.pointSize > 0)
    font = CreateFont(-MulDiv(std::min(t.pointSize, kMaxPoints), kScreenDpi, 72), 0, 0, 0, FW_BOLD, 0, 0, 0,
                      ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, t.face.c_str());
  POINT base = BaseUnits(font);
  // A temporary state for the unit conversion, since the window whose size depends on it does not
  // exist yet.
  DialogState units;
  units.baseX = base.x;
  units.baseY = base.y;

  // Kept hidden until the controls exist and WM_INITDIALOG has been answered.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  std::string menuName;
  HMENU menu = nullptr;
  if (t.hasMenu && !(style & WS_CHILD))
    if (const auto& hooks = GetMenuHooks(); hooks.loadClassMenu)
      menu = hooks.loadClassMenu(hinst, NameArg(t.menu, menuName));
  // The template gives the client size, so the frame, caption and menu are added: cx 100 at baseX
  // 8 is 200 pixels plus the borders.
  RECT r{0, 0, ToPixelsX(t.cx, units), ToPixelsY(t.cy, units)};
  AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
  int x = ToPixelsX(t.x, units), y = ToPixelsY(t.y, units);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (!(style & WS_CHILD)) {
    // A pop-up dialog is placed from its owner's client area (or the screen with DS_ABSALIGN)
    // and kept on the screen.
    if (owner && !(t.style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      x += o.x;
      y += o.y;
    }
    // The outer max wins, so a dialog larger than the screen starts at 0 and keeps its top left
    // corner visible. On a 640 wide screen, w 200 moves x from 500 to 440.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
  }
  std::string className;
  LPCSTR cls = t.hasClass ? NameArg(t.cls, className) : WC_DIALOG;
  HWND hwnd = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, x, y, w, h, owner,
                             (style & WS_CHILD) ? nullptr : menu, hinst, nullptr);
  if (!hwnd) {
    // No state owns the font yet, so it is deleted here; from ownFont on, WM_NCDESTROY does that.
    if (font) DeleteObject(font);
    return nullptr;
  }
  // DefDlgProc may have created the state during CreateWindowEx. Its proc was still null then, so
  // the application's procedure sees no message from before this point.
  DialogState* s = StateOf(hwnd);
  if (!s) s = States().Create(hwnd);
  s->proc = proc;
  s->font = font;
  s->ownFont = font != nullptr;
  s->baseX = base.x;
  s->baseY = base.y;
  s->modal = modal;
  s->defId = TemplateDefaultId(t);
  if (font) SendMessage(hwnd, WM_SETFONT, (WPARAM)font, 0);

  for (const ItemTemplate& it : t.items) {
    // Creating a control or setting its font can run application code that destroys the dialog.
    if (!IsWindow(hwnd)) return nullptr;
    std::string keepClass, keepText;
    LPCSTR itemClass = NameArg(it.cls, keepClass);
    LPCSTR text = NameArg(it.text, keepText);
    // Whatever the template says, an item is made as a child window, since it is found and tabbed
    // to as one.
    DWORD itemStyle = (it.style | WS_CHILD) & ~WS_POPUP;
    HWND ctl = CreateWindowEx(it.exStyle | WS_EX_NOPARENTNOTIFY, itemClass, text, itemStyle, ToPixelsX(it.x, units),
                              ToPixelsY(it.y, units), ToPixelsX(it.cx, units), ToPixelsY(it.cy, units), hwnd,
                              (HMENU)(uintptr_t)it.id, hinst, it.data.empty() ? nullptr : (LPVOID)it.data.data());
    if (!ctl) {
      DestroyWindow(hwnd);
      return nullptr;
    }
    if (font) SendMessage(ctl, WM_SETFONT, (WPARAM)font, 0);
  }
  if (!IsWindow(hwnd)) return nullptr;
  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  if (SendMessage(hwnd, WM_INITDIALOG, (WPARAM)first, param)) {
    if (!IsWindow(hwnd)) return nullptr;
    // Looked up again because the procedure may have hidden, disabled or added controls. An answer
    // of zero leaves the focus where the procedure put it.
    if (HWND focus = GetNextDlgTabItem(hwnd, nullptr, FALSE)) DlgSetFocus(hwnd, focus);
  }
  if (!IsWindow(hwnd)) return nullptr;
  // The state is fetched afresh, and a dialog already ended during WM_INITDIALOG is not shown. A
  // modal one is not shown here.
  if (!modal && (t.style & WS_VISIBLE) && (s = StateOf(hwnd)) && !s->ended) ShowWindow(hwnd, SW_SHOWNORMAL);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateFromBytes(HINSTANCE hinst, std::span<const uint8_t> bytes, HWND owner, DLGPROC proc, LPARAM param,
                     bool modal) {
  auto t = ParseDialogTemplate(bytes);
  if (!t) return nullptr;
  return CreateFromTemplate(hinst, *t, owner, proc, param, modal);
}

}  // namespace kv::user::dialogs

using namespace kv::user::dialogs;

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return 0;
  DialogState* s = StateOf(hwnd);
  if (!s && msg != WM_NCDESTROY) s = States().Create(hwnd);
  if (s && s->proc) {
    // The procedure may destroy the window and its state with it, so s is not used after the call
    // until it is fetched again.
    DLGPROC proc = s->proc;
    BOOL r = proc(hwnd, msg, wParam, lParam);
    if (!IsWindow(hwnd)) return r;
    if (r) {
      if (AnswersDirectly(msg)) return r;
      // A nonzero answer means handled, with the real result in DWL_MSGRESULT. It is not cleared
      // between messages, so a procedure must set it when the result matters.
      if (msg != WM_NCDESTROY) return GetWindowLong(hwnd, DWL_MSGRESULT);
    }
  }
  // Runs whatever the procedure answered, so the font and the state are released in either case.
  if (msg == WM_NCDESTROY) {
    if ((s = StateOf(hwnd))) {
      if (s->ownFont && s->font) DeleteObject(s->font);
      States().Erase(hwnd);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return DefaultProcessing(hwnd, msg, wParam, lParam);
}

HWND CreateDialog(HINSTANCE hinst, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(hinst, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE hinst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HRSRC res = FindResource(hinst, name, RT_DIALOG);
  if (!res) return nullptr;
  HGLOBAL g = LoadResource(hinst, res);
  if (!g) return nullptr;
  // The template is read in place, so the resource stays locked until the dialog is made; it is
  // released on failure too.
  auto* p = static_cast<const uint8_t*>(LockResource(g));
  HWND hwnd = p ? CreateFromBytes(hinst, {p, SizeofResource(hinst, res)}, owner, proc, param, false) : nullptr;
  UnlockResource(g);
  FreeResource(g);
  return hwnd;
}

HWND CreateDialogIndirect(HINSTANCE hinst, const void* tmpl, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(hinst, tmpl, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE hinst, const void* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  // Only a template in global memory has a known size.
  HGLOBAL g = tmpl ? GlobalHandle(tmpl) : nullptr;
  if (!g) return nullptr;
  return CreateFromBytes(hinst, {static_cast<const uint8_t*>(tmpl), GlobalSize(g)}, owner, proc, param, false);
}

void MapDialogRect(HWND dlg, LPRECT r) {
  if (!r) return;
  DialogState* s = StateOf(dlg);
  POINT base;
  // baseX is 0 until CreateFromTemplate fills it in, for instance in a window made directly from
  // the dialog class; the system font's units serve then.
  if (s && s->baseX) {
    base = POINT{s->baseX, s->baseY};
  } else {
    LONG units = GetDialogBaseUnits();
    base = POINT{LOWORD(units), HIWORD(units)};
  }
  // With base units 8 by 16, the corner (100, 50) becomes (200, 100).
  r->left = MulDiv(r->left, base.x, 4);
  r->right = MulDiv(r->right, base.x, 4);
  r->top = MulDiv(r->top, base.y, 8);
  r->bottom = MulDiv(r->bottom, base.y, 8);
}

LONG GetDialogBaseUnits(void) {
  POINT b = BaseUnits(nullptr);
  return MAKELONG(b.x, b.y);
}
