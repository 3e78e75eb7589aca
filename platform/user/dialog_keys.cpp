// The dialog keyboard: IsDialogMessage and the tab and group order.
//
// A key for a control of the dialog is first offered to the control (WM_GETDLGCODE with the
// message); what it does not want, the dialog does:
// - Tab and Shift+Tab: the next or previous WS_TABSTOP control (visible, enabled, and not one that
//   answers DLGC_STATIC), wrapping;
// - arrow keys: the next or previous control of the group (WS_GROUP starts a group), wrapping in
//   it; an automatic radio button reached so is checked and reports BN_CLICKED;
// - Enter: WM_COMMAND for the push button with the focus when it is the default one, else for the
//   dialog's default button (DM_GETDEFID) when it is enabled, else IDOK;
// - Escape: WM_COMMAND(IDCANCEL), whether or not there is a Cancel button;
// - a character (with Alt, or when the control takes no characters): the control whose text
//   underlines it (a static passes on to the control after it).
// The WM_COMMANDs are sent with the Win16 packing: lParam = MAKELONG(button, BN_CLICKED).
#include <cctype>
#include <vector>

#include "platform/user/controls_internal.h"
#include "platform/user/dialog_internal.h"

namespace kv::user::dialogs {
namespace {

std::vector<HWND> Children(HWND dlg) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

// A control's own styles decide (its dialog may not be shown yet).
bool Usable(HWND h) {
  DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}
// A control that calls itself static (DLGC_STATIC) never takes the focus, WS_TABSTOP or not.
bool TabStop(HWND h) {
  return (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP) && Usable(h) &&
         !(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_STATIC);
}
bool GroupStart(HWND h) { return (GetWindowLong(h, GWL_STYLE) & WS_GROUP) != 0; }

void Command(HWND dlg, int id, HWND ctl) {
  SendMessage(dlg, WM_COMMAND, (WPARAM)id, MAKELPARAM(HandleToWord(ctl), BN_CLICKED));
}

void Enter(HWND dlg) {
  HWND focus = ChildOf(dlg, GetFocus());
  if (focus && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
    if (IsWindowEnabled(focus)) Command(dlg, GetDlgCtrlID(focus), focus);
    return;
  }
  DWORD def = (DWORD)SendMessage(dlg, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) {
    HWND button = GetDlgItem(dlg, LOWORD(def));
    if (!button || IsWindowEnabled(button)) Command(dlg, LOWORD(def), button);
    return;
  }
  Command(dlg, IDOK, GetDlgItem(dlg, IDOK));
}

void Arrow(HWND dlg, HWND from, bool previous) {
  HWND child = ChildOf(dlg, from);
  HWND next = GetNextDlgGroupItem(dlg, child, previous);
  if (!next || next == child) return;
  LRESULT code = SendMessage(next, WM_GETDLGCODE, 0, 0);
  DlgSetFocus(dlg, next);
  if ((code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) == (DLGC_BUTTON | DLGC_RADIOBUTTON) &&
      (GetWindowLong(next, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON && !SendMessage(next, BM_GETCHECK, 0, 0))
    ClickButton(next);
}

// The '&' letter of a text, lower case; 0 without one.
char Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return (char)std::tolower((unsigned char)text[i + 1]);
  }
  return 0;
}

bool DoMnemonic(HWND dlg, char ch) {
  ch = (char)std::tolower((unsigned char)ch);
  std::vector<HWND> kids = Children(dlg);
  if (kids.empty() || !ch) return false;
  HWND focus = ChildOf(dlg, GetFocus());
  size_t start = 0;
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i] == focus) start = i + 1;
  for (size_t k = 0; k < kids.size(); ++k) {
    size_t i = (start + k) % kids.size();
    HWND c = kids[i];
    if (!Usable(c)) continue;
    LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
    bool noPrefix = (code & DLGC_STATIC) && (GetWindowLong(c, GWL_STYLE) & SS_NOPREFIX) && !(code & DLGC_BUTTON);
    if (noPrefix || Mnemonic(controls::WindowText(c)) != ch) continue;
    if (code & DLGC_STATIC) {
      // A label or group box names the control after it.
      for (size_t j = 1; j < kids.size(); ++j) {
        HWND n = kids[(i + j) % kids.size()];
        LRESULT nc = SendMessage(n, WM_GETDLGCODE, 0, 0);
        if (Usable(n) && !(nc & DLGC_STATIC)) {
          DlgSetFocus(dlg, n);
          return true;
        }
      }
      return true;
    }
    if (code & DLGC_BUTTON) {
      DlgSetFocus(dlg, c);
      ClickButton(c);
    } else {
      DlgSetFocus(dlg, c);
    }
    return true;
  }
  return false;
}

}  // namespace

}  // namespace kv::user::dialogs

using namespace kv::user::dialogs;

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  if (!IsWindow(dlg)) return nullptr;
  std::vector<HWND> kids = Children(dlg);
  int n = (int)kids.size();
  if (n == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[i] == ctl) at = i;
  int step = previous ? -1 : 1;
  int from = at >= 0 ? at : (previous ? 0 : n - 1);  // no control: start before the first (after the last)
  for (int k = 1; k <= n; ++k) {
    HWND c = kids[((from + step * k) % n + n) % n];
    if (TabStop(c)) return c;
  }
  return at >= 0 ? ctl : nullptr;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  if (!IsWindow(dlg)) return nullptr;
  std::vector<HWND> kids = Children(dlg);
  int n = (int)kids.size(), at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[i] == ctl) at = i;
  if (at < 0) return n ? kids[0] : nullptr;
  int first = at;
  while (first > 0 && !GroupStart(kids[first])) --first;
  int last = at;
  while (last + 1 < n && !GroupStart(kids[last + 1])) ++last;
  int size = last - first + 1;
  for (int k = 1; k < size; ++k) {
    int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
    if (Usable(kids[i])) return kids[i];
  }
  return ctl;
}

BOOL IsDialogMessage(HWND dlg, LPMSG m) {
  if (!m || !IsWindow(dlg)) return FALSE;
  if (m->hwnd != dlg && !IsChild(dlg, m->hwnd)) return FALSE;
  bool key = m->message == WM_KEYDOWN || m->message == WM_CHAR || m->message == WM_SYSCHAR;
  if (key) {
    LRESULT code = SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, (LPARAM)m);
    if (!IsWindow(dlg)) return TRUE;
    if (!(code & DLGC_WANTMESSAGE)) {
      if (m->message == WM_KEYDOWN) {
        switch (m->wParam) {
          case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            SendMessage(dlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
            return TRUE;
          case VK_LEFT:
          case VK_UP:
          case VK_RIGHT:
          case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            Arrow(dlg, m->hwnd, m->wParam == VK_LEFT || m->wParam == VK_UP);
            return TRUE;
          case VK_RETURN:
          case VK_EXECUTE:
            Enter(dlg);
            return TRUE;
          case VK_ESCAPE:
          case VK_CANCEL:
            Command(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL));
            return TRUE;
          default:
            break;
        }
      } else if (m->message == WM_SYSCHAR) {
        if (DoMnemonic(dlg, (char)m->wParam)) return TRUE;
      } else if (m->message == WM_CHAR && !(code & DLGC_WANTCHARS) && m->wParam >= 0x20) {
        if (DoMnemonic(dlg, (char)m->wParam)) return TRUE;
      }
    }
  }
  TranslateMessage(m);
  DispatchMessage(m);
  return TRUE;
}
