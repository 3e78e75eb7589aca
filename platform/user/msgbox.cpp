// MessageBox, built as a dialog in memory: the icon, the text and the buttons of its style, laid
// out in the system font; and MessageBeep.
#include "platform/user/msgbox.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/controls_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/msgbox_hooks.h"

namespace kv::user {
namespace {

// Shows a modal message box by building a dialog template in memory and running it through the
// dialog code. MessageBox normalises its arguments and lets an installed hook answer first;
// otherwise ShowBox measures the text, lays out the items in dialog units and waits for the
// result. BoxProc centres the box and turns button commands into that result, using the Box that
// ShowBox hands over through the init parameter. The hooks and the open boxes are held in
// process-wide tables.
constexpr int kMargin = 7;  // dialog units
constexpr int kGap = 6;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 14;
constexpr int kIconPixels = 32;
constexpr int kFirstButtonId = 0;  // the buttons keep their answer ids
constexpr WORD kIconId = 0xFFF0;
constexpr WORD kTextId = 0xFFFF;

struct Hooks {
  MessageBoxHooks box;
  std::function<void(UINT)> beep;
};

Hooks& H() {
  static auto* h = new Hooks;
  return *h;
}

struct Box {
  UINT type = 0;
  std::vector<int> buttons;
};

// Keyed by window, so a box opened while another is up has its own entry. Entries are added at
// WM_INITDIALOG and removed at WM_NCDESTROY.
std::map<HWND, Box>& Boxes() {
  static auto* m = new std::map<HWND, Box>;
  return *m;
}

struct ButtonSpec {
  int id;
  const char* label;
};

// The order is both the order on screen, left to right, and the index that the default-button bits
// of the style select.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
  switch (type) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// Returns the icon's resource number, or 0 for no icon, in which case ShowBox leaves out the item
// and its space.
int IconOf(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
      return 32513;
    case MB_ICONQUESTION:
      return 32514;
    case MB_ICONEXCLAMATION:
      return 32515;
    case MB_ICONASTERISK:
      return 32516;
    default:
      return 0;
  }
}

BOOL CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Copies the Box, which is a local of ShowBox, into the table under this window.
      Boxes()[hwnd] = *(const Box*)lParam;
      // On the middle of the screen, the default button with the focus.
      RECT r;
      GetWindowRect(hwnd, &r);
      int w = r.right - r.left, h = r.bottom - r.top;
      // The lower limit of 0 keeps the top left corner visible when the box is larger than the
      // screen. A box 200 wide on a 640 screen goes to x = 220.
      SetWindowPos(hwnd, nullptr, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2),
                   std::max(0, (GetSystemMetrics(SM_CYSCREEN) - h) / 2), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      DWORD def = (DWORD)SendMessage(hwnd, DM_GETDEFID, 0, 0);
      if (HWND b = HIWORD(def) == DC_HASDEFID ? GetDlgItem(hwnd, LOWORD(def)) : nullptr) dialogs::DlgSetFocus(hwnd, b);
      // FALSE tells the dialog code to leave the focus where it was just set.
      return FALSE;
    }
    case WM_COMMAND: {
      auto it = Boxes().find(hwnd);
      if (it == Boxes().end()) return FALSE;
      int id = (int)LOWORD(wParam);
      const std::vector<int>& ids = it->second.buttons;
      // Only ids of buttons in this box may end it, so Escape does nothing in a Yes/No box.
      bool known = std::find(ids.begin(), ids.end(), id) != ids.end();
      if (!known && id == IDCANCEL && it->second.type == MB_OK) {
        id = IDOK;  // Escape closes a box with OK alone
        known = true;
      }
      if (known) EndDialog(hwnd, id);
      return TRUE;
    }
    case WM_NCDESTROY:
      Boxes().erase(hwnd);
      return FALSE;
    default:
      return FALSE;
  }
}

dialogs::ItemTemplate Item(const char* cls, std::string text, WORD id, int x, int y, int cx, int cy, DWORD style) {
  dialogs::ItemTemplate it;
  it.cls.isId = false;
  it.cls.text = cls;
  it.text.isId = false;
  it.text.text = std::move(text);
  it.id = id;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_CHILD | WS_VISIBLE;
  return it;
}

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
  UINT type = style & MB_TYPEMASK;
  // Type values above MB_RETRYCANCEL, 6 to 15, are shown as a plain OK box.
  if (type > MB_RETRYCANCEL) type = MB_OK;
  std::vector<ButtonSpec> buttons = ButtonsOf(type);
  // MB_DEFBUTTON2 is 0x0100 and gives index 1, the second button. An index past the last button
  // falls back to the first.
  int defIndex = (int)((style & MB_DEFMASK) >> 8);
  if (defIndex >= (int)buttons.size()) defIndex = 0;

  POINT base = dialogs::BaseUnits(nullptr);
  // Pixels to dialog units, rounded up so that the text is not cut: with base.x = 8, 33 pixels
  // give (132 + 7) / 8 = 17 units.
  auto dluX = [&](int px) { return (px * 4 + base.x - 1) / base.x; };
  auto dluY = [&](int px) { return (px * 8 + base.y - 1) / base.y; };
  // The text's size in the system font, broken to at most three fifths of the screen's width.
  RECT tr{0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 5, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  // DT_CALCRECT only writes the size into the rectangle. An empty text is measured as a space, so
  // the box keeps the height of one line.
  DrawText(dc, text.empty() ? " " : text.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  std::vector<int> labelWidths;
  for (const ButtonSpec& b : buttons) {
    RECT lr{0, 0, 0, 0};
    DrawText(dc, b.label, -1, &lr, DT_CALCRECT | DT_SINGLELINE);
    labelWidths.push_back(dluX(lr.right - lr.left) + 8);
  }
  // The font goes back to the old one before the DC is deleted, since a DC should not be deleted
  // with a foreign object selected.
  SelectObject(dc, old);
  DeleteDC(dc);

  int icon = IconOf(style);
  int iconW = icon ? dluX(kIconPixels) : 0, iconH = icon ? dluY(kIconPixels) : 0;
  int textW = dluX(tr.right - tr.left) + 1, textH = dluY(tr.bottom - tr.top);
  int buttonW = kButtonWidth;
  // All buttons get the width of the widest label, but at least kButtonWidth.
  for (int w : labelWidths) buttonW = std::max(buttonW, w);
  int rowW = (int)buttons.size() * buttonW + ((int)buttons.size() - 1) * kGap;
  int bodyW = (icon ? iconW + kGap : 0) + textW;
  int width = kMargin * 2 + std::max(bodyW, rowW);
  int bodyH = std::max(iconH, textH);
  // Three margins: above the body, between body and buttons, and below the buttons. A body 20
  // units high gives 21 + 20 + 14 = 55.
  int height = kMargin * 3 + bodyH + kButtonHeight;

  dialogs::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.exStyle = (style & MB_SYSTEMMODAL) ? WS_EX_TOPMOST : 0;
  t.cx = width;
  t.cy = height;
  t.caption = caption;
  if (icon) {
    // The shorter of icon and text is centred against the taller one.
    dialogs::ItemTemplate it = Item("STATIC", "", kIconId, kMargin, kMargin + (bodyH - iconH) / 2, 0, 0, SS_ICON);
    it.text = kv::ResName(icon);
    t.items.push_back(it);
  }
  int textX = kMargin + (icon ? iconW + kGap : 0);
  t.items.push_back(
      Item("STATIC", text, kTextId, textX, kMargin + (bodyH - textH) / 2, textW, textH, SS_LEFT | SS_NOPREFIX));
  int x = (width - rowW) / 2, y = kMargin * 2 + bodyH;
  Box box;
  box.type = type;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // WS_GROUP on the first button alone makes the row one group for the arrow keys.
    DWORD bs = WS_TABSTOP | ((int)i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
    t.items.push_back(
        Item("BUTTON", buttons[i].label, (WORD)(buttons[i].id + kFirstButtonId), x, y, buttonW, kButtonHeight, bs));
    box.buttons.push_back(buttons[i].id);
    x += buttonW + kGap;
  }

  // A task or system modal box disables every other top-level window while it is up.
  std::vector<HWND> disabled;
  if (style & (MB_TASKMODAL | MB_SYSTEMMODAL)) {
    // Collected before the box exists, so the box itself is not disabled. Windows that were
    // already disabled are left out and therefore stay disabled afterwards.
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      if (IsWindowEnabled(h) && IsWindowVisible(h)) disabled.push_back(h);
    for (HWND h : disabled) EnableWindow(h, FALSE);
  }
  MessageBeep(style & MB_ICONMASK);
  int answer = dialogs::DialogBoxFromTemplate(nullptr, t, owner, BoxProc, (LPARAM)&box);
  // A window may have been destroyed while the box was up.
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  return answer < 0 ? 0 : answer;
}

}  // namespace

void SetMessageBoxHooks(MessageBoxHooks hooks) { H().box = std::move(hooks); }

void SetBeepObserver(std::function<void(UINT)> observer) { H().beep = std::move(observer); }

}  // namespace kv::user

using namespace kv::user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  MessageBoxRequest req;
  // A handle that no longer names a window is treated as no owner.
  req.owner = owner && IsWindow(owner) ? owner : nullptr;
  req.text = text && !IS_INTRESOURCE(text) ? text : "";
  req.caption = caption && !IS_INTRESOURCE(caption) ? caption : "Error";
  req.style = style;
  MessageBoxHooks hooks = H().box;  // a hook may replace the hooks
  // An answer from the hook returns before ShowBox, so there is no beep and `answered` is not
  // called.
  if (hooks.answer)
    if (std::optional<int> a = hooks.answer(req)) return *a;
  int answer = ShowBox(req.owner, req.text, req.caption, style);
  if (hooks.answered) hooks.answered(req, answer);
  return answer;
}

void MessageBeep(UINT type) {
  if (H().beep) {
    // Calls a copy, so the observer may replace itself without destroying the function that is
    // running.
    auto beep = H().beep;
    beep(type);
  }
}
