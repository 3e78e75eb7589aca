// The combo box: an edit field (CBS_SIMPLE, CBS_DROPDOWN) or a selection field (CBS_DROPDOWNLIST,
// owner-drawn with CBS_OWNERDRAWFIXED) over a list ("ComboLBox": a child under CBS_SIMPLE, else a
// pop-up that drops down under the field and holds the mouse while it is down).
//
// Notifications follow the user only; text and selection set by the program send none:
// - typing in the field: CBN_EDITUPDATE, CBN_EDITCHANGE;
// - dropping the list: CBN_DROPDOWN before it shows;
// - choosing an item (mouse release on it, Enter, or an arrow key while the list is up or closed):
//   the list's selection is set first, then CBN_SELENDOK, the list closes with CBN_CLOSEUP, then
//   CBN_SELCHANGE, and only then the field shows the chosen text;
// - an arrow key while the list is down: CBN_SELCHANGE, then the field;
// - closing without a choice (Escape, a press elsewhere, the focus leaving): CBN_SELENDCANCEL and
//   CBN_CLOSEUP, with the selection put back;
// - CBN_SETFOCUS and CBN_KILLFOCUS when the focus enters and leaves the combo box and its parts;
//   CBN_DBLCLK for a double click in the list of CBS_SIMPLE.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/user/controls_internal.h"
#include "platform/user/style_painter.h"

namespace kv::user::controls {
namespace {

// The low two style bits hold one value, not separate flags: CBS_SIMPLE is 1, CBS_DROPDOWN is 2
// and CBS_DROPDOWNLIST is 3. Compare the masked value as a whole, because a bit test for
// CBS_SIMPLE would also match CBS_DROPDOWNLIST.
constexpr UINT kTypeMask = 0x03;
// Only the list of CBS_SIMPLE gets this id. The pop-up list is an owned window rather than a
// child, and is created without one.
constexpr int kListId = 1000;
constexpr int kEditId = 1001;
constexpr int kFieldExtra = 6;  // field height beyond a line of text (frame and margins)

// The state of one combo box, kept from WM_NCCREATE to WM_NCDESTROY. The edit window stays null
// for CBS_DROPDOWNLIST. Selection and item text are not copied here: the list holds them, and the
// code asks it each time.
struct Combo {
  HWND edit = nullptr;
  HWND list = nullptr;
  // Its address goes to the list as the creation parameter, and its callbacks lead from the list
  // back to the combo box.
  ComboLink link;
  // The edit class's own window procedure, as it was before ComboEditProc took its place.
  // ComboEditProc passes on whatever the combo box does not take.
  WNDPROC editProc = nullptr;
  bool dropped = false;
  bool focus = false;
  // A counter rather than a flag, so that nested settings of the text balance. While it is above
  // zero, EN_UPDATE and EN_CHANGE are not passed on to the parent.
  int quiet = 0;  // the combo box is setting the field's text itself
  int fieldHeight = 0;
  int totalHeight = 0;  // the height given at creation: the field and the list under it
  // What remains of totalHeight under the field. With a total of 100 and a field of 22 it is 78.
  int droppedHeight = 0;
  // The selection when the list went down, or -1 for none. Cancel puts it back.
  int selAtDrop = -1;
  HFONT font = nullptr;
};

// Sending a message or notification can run program code that destroys the combo box, and
// WM_NCDESTROY then erases its entry. This is why callers fetch the Combo again after such calls
// and stop on null: the old pointer must not be used. The table itself is never freed.
StateTable<Combo>& Combos() {
  static auto* t = new StateTable<Combo>;
  return *t;
}

UINT TypeOf(HWND hwnd) { return (UINT)GetWindowLong(hwnd, GWL_STYLE) & kTypeMask; }
bool HasEdit(HWND hwnd) { return TypeOf(hwnd) != CBS_DROPDOWNLIST; }
bool OwnerDrawn(HWND hwnd) {
  return (GetWindowLong(hwnd, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

int ButtonWidth(HWND hwnd) { return TypeOf(hwnd) == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL); }

RECT FieldRect(HWND hwnd, const Combo* c) {
  RECT r = ClientRect(hwnd);
  return RECT{0, 0, std::max(0, (int)r.right - ButtonWidth(hwnd)), c->fieldHeight};
}

RECT ButtonRect(HWND hwnd, const Combo* c) {
  RECT r = ClientRect(hwnd);
  return RECT{r.right - ButtonWidth(hwnd), 0, r.right, c->fieldHeight};
}

// Without a list the answer is CB_ERR, which has the same value as LB_ERR (-1), so callers test
// for a negative result in either case.
LRESULT ToList(const Combo* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  return c->list ? SendMessage(c->list, msg, wParam, lParam) : CB_ERR;
}

int CurSel(const Combo* c) { return (int)ToList(c, LB_GETCURSEL, 0, 0); }

// Returns an empty string when the list reports an error for the index. The buffer has one byte
// more than the reported length for the terminator, and is then cut at the first null in case
// fewer characters were copied.
std::string ItemText(const Combo* c, int i) {
  LRESULT n = ToList(c, LB_GETTEXTLEN, (WPARAM)i, 0);
  if (n < 0) return {};
  std::string s((size_t)n + 1, '\0');
  ToList(c, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
  s.resize(strnlen(s.data(), s.size()));
  return s;
}

// Draws the field and the button from the current state; WM_PAINT and Redraw both come here. With
// an edit field, the text is left to the edit window, and only CBS_DROPDOWNLIST goes on to draw
// the selected item.
void PaintCombo(HWND hwnd, HDC dc) {
  Combo* c = Combos().Get(hwnd);
  if (!c || !dc) return;
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(c->font));
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  RECT field = FieldRect(hwnd, c);
  // The parent may choose the brush and the text colour here. The text colour stays in the device
  // context and is read back below for an enabled field without the focus.
  HBRUSH brush = ControlColor(hwnd, dc, CTLCOLOR_EDIT);
  if (brush) FillRect(dc, &field, brush);
  style::Frame(dc, field, COLOR_WINDOWFRAME);
  if (TypeOf(hwnd) != CBS_SIMPLE) style::ScrollArrow(dc, ButtonRect(hwnd, c), style::Arrow::Down, c->dropped, enabled);
  if (!HasEdit(hwnd)) {
    RECT in{field.left + 2, field.top + 2, field.right - 2, field.bottom - 2};
    int sel = CurSel(c);
    if (OwnerDrawn(hwnd)) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = (UINT)GetDlgCtrlID(hwnd);
      // With no selection this is -1 as an unsigned number, and itemData is 0, so the parent is
      // still asked to draw the empty field.
      dis.itemID = (UINT)sel;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (c->focus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = in;
      dis.itemData = sel >= 0 ? (DWORD)ToList(c, LB_GETITEMDATA, (WPARAM)sel, 0) : 0;
      SelectObject(dc, oldFont);
      SendDrawItem(GetParent(hwnd), dis);
      return;
    }
    if (c->focus) FillRect(dc, &in, GetSysColorBrush(COLOR_HIGHLIGHT));
    COLORREF old = SetTextColor(dc, c->focus  ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                    : enabled ? GetTextColor(dc)
                                              : GetSysColor(COLOR_GRAYTEXT));
    int mode = SetBkMode(dc, TRANSPARENT);
    std::string text = sel >= 0 ? ItemText(c, sel) : std::string();
    RECT t{in.left + 1, in.top, in.right, in.bottom};
    DrawText(dc, text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, mode);
    SetTextColor(dc, old);
    if (c->focus) style::FocusRect(dc, in);
  }
  SelectObject(dc, oldFont);
}

// Paints at once instead of waiting for WM_PAINT, so a change of state shows before the next
// notification goes out.
void Redraw(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  PaintCombo(hwnd, dc);
  ReleaseDC(hwnd, dc);
}

// Shows the list's selection in the field, sending nothing.
void UpdateField(HWND hwnd, Combo* c) {
  if (HasEdit(hwnd)) {
    int sel = CurSel(c);
    std::string text = sel >= 0 ? ItemText(c, sel) : std::string();
    // Setting the text makes the edit field send EN_UPDATE and EN_CHANGE during the call. The
    // count must be raised before it and lowered after it, or the parent would take the change for
    // typing.
    ++c->quiet;
    SetWindowText(c->edit, text.c_str());
    // The packed lParam holds the start (0) in its low word and the end (-1) in its high word,
    // which selects the whole text.
    if (GetFocus() == c->edit) SendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
    if ((c = Combos().Get(hwnd))) --c->quiet;
  } else {
    Redraw(hwnd);
  }
}

// Places the parts inside the client area. The edit window is inset by 2 on each side to leave the
// frame visible, hence the 4 taken from its width and height. A pop-up list is not placed here but
// in DropDown, in screen coordinates.
void Layout(HWND hwnd, Combo* c) {
  RECT r = ClientRect(hwnd);
  if (c->edit) MoveWindow(c->edit, 2, 2, std::max(0, (int)r.right - ButtonWidth(hwnd) - 4), c->fieldHeight - 4, TRUE);
  if (c->list && TypeOf(hwnd) == CBS_SIMPLE)
    MoveWindow(c->list, 0, c->fieldHeight, r.right, std::max(0, (int)r.bottom - c->fieldHeight), TRUE);
}

// Divides the creation height anew between field and list. With a total of 100, a field of 22
// leaves 78 for the list, and a field of 30 leaves 70. A combo box with a pop-up list is itself
// only as high as its field, so its window is resized too.
void SetFieldHeight(HWND hwnd, Combo* c, int h) {
  c->fieldHeight = std::max(1, h);
  c->droppedHeight = std::max(0, c->totalHeight - c->fieldHeight);
  if (TypeOf(hwnd) != CBS_SIMPLE) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, c->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Layout is called directly because resizing to the same size sends no WM_SIZE, and CBS_SIMPLE
  // is not resized at all.
  if ((c = Combos().Get(hwnd))) Layout(hwnd, c);
}

void DropDown(HWND hwnd, bool byMouse) {
  Combo* c = Combos().Get(hwnd);
  if (!c || c->dropped || TypeOf(hwnd) == CBS_SIMPLE || !c->list) return;
  // Goes out before the selection and item height are read, so a parent that fills the list in its
  // handler has the new items used. The handler may also drop the list or destroy the combo box,
  // which the next line checks.
  NotifyParent(hwnd, CBN_DROPDOWN);
  if (!(c = Combos().Get(hwnd)) || c->dropped) return;
  if (HasEdit(hwnd)) {
    // The item that the field's text starts shows selected.
    std::string text = WindowText(c->edit);
    int i = text.empty() ? -1 : (int)ToList(c, LB_FINDSTRING, (WPARAM)-1, (LPARAM)text.c_str());
    if (i >= 0) ToList(c, LB_SETCURSEL, (WPARAM)i, 0);
  }
  c->selAtDrop = CurSel(c);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // At least one item high, plus 2 for the border, even when the creation height left no room for
  // a list.
  int h = std::max(c->droppedHeight, (int)ToList(c, LB_GETITEMHEIGHT, 0, 0) + 2);
  int y = wr.bottom;
  // The list goes above the field only when it would pass the bottom of the screen and fits above.
  // With a screen height of 768, a field from 700 to 722 and a list of 100, 822 is too low, so the
  // list starts at 600. If neither side has room, it stays below.
  if (y + h > GetSystemMetrics(SM_CYSCREEN) && wr.top - h >= 0) y = wr.top - h;
  c->dropped = true;
  SetWindowPos(c->list, HWND_TOP, wr.left, y, wr.right - wr.left, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (!(c = Combos().Get(hwnd))) return;
  // Selecting the same item again, now that the list has its final size, scrolls it into view.
  if (c->selAtDrop >= 0) ToList(c, LB_SETCURSEL, (WPARAM)c->selAtDrop, 0);
  Redraw(hwnd);
  BeginListTracking(c->list, byMouse);
}

// The end of a choice (ok) or of a drop without one: CBN_SELENDOK or CBN_SELENDCANCEL, and when
// the list was down, hiding it and CBN_CLOSEUP.
void RollUp(HWND hwnd, bool ok) {
  NotifyParent(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Combo* c = Combos().Get(hwnd);
  if (!c || !c->dropped) return;
  // Cleared before the capture is released and the list hidden, so that a Cancel caused by either
  // step finds the list already closed and sends nothing more.
  c->dropped = false;
  if (GetCapture() == c->list) ReleaseCapture();
  SetWindowPos(c->list, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Redraw(hwnd);
  NotifyParent(hwnd, CBN_CLOSEUP);
}

// The user chose the list's current selection.
void Chosen(HWND hwnd, bool notifyChange) {
  RollUp(hwnd, true);
  if (!IsWindow(hwnd)) return;
  if (notifyChange) NotifyParent(hwnd, CBN_SELCHANGE);
  if (Combo* c = Combos().Get(hwnd)) UpdateField(hwnd, c);
}

void Cancel(HWND hwnd) {
  Combo* c = Combos().Get(hwnd);
  if (!c || !c->dropped) return;
  // Compared before the selection is put back. If the selection never moved, the field is left
  // alone, so text typed without matching another item survives the cancel.
  bool restore = CurSel(c) != c->selAtDrop;
  if (restore) ToList(c, LB_SETCURSEL, (WPARAM)c->selAtDrop, 0);
  RollUp(hwnd, false);
  if (restore && (c = Combos().Get(hwnd))) UpdateField(hwnd, c);
}

// A choice made in the list reports CBN_SELCHANGE even when the same item is chosen again, since
// the flag from the list is not looked at.
void OnListSelected(HWND combo, bool) { Chosen(combo, true); }
void OnListCancelled(HWND combo) { Cancel(combo); }
void OnListDoubleClick(HWND combo) { NotifyParent(combo, CBN_DBLCLK); }

// A selecting key: up, down, page up, page down, home, end.
void StepSelection(HWND hwnd, Combo* c, int vk) {
  int n = (int)ToList(c, LB_GETCOUNT, 0, 0);
  if (n <= 0) return;
  int cur = CurSel(c);
  // A page is one item less than fit in the list, so one item stays in view as context. A list of
  // 100 with items of 16 holds 6, giving a page of 5. Both inner and outer limits of 1 guard
  // against dividing by zero and against a page that does not move.
  int page = std::max(1, c->droppedHeight / std::max(1, (int)ToList(c, LB_GETITEMHEIGHT, 0, 0)) - 1);
  int i = cur;
  switch (vk) {
    case VK_UP:
      i = cur < 0 ? 0 : cur - 1;
      break;
    case VK_DOWN:
      i = cur < 0 ? 0 : cur + 1;
      break;
    case VK_PRIOR:
      i = cur - page;
      break;
    case VK_NEXT:
      i = cur + page;
      break;
    case VK_HOME:
      i = 0;
      break;
    case VK_END:
      i = n - 1;
      break;
    default:
      return;
  }
  i = std::clamp(i, 0, n - 1);
  if (i == cur) return;
  ToList(c, LB_SETCURSEL, (WPARAM)i, 0);
  // While the list is down the step is provisional: it sends CBN_SELCHANGE, but CBN_SELENDOK waits
  // for the choice. With the list closed, each step counts as a complete choice.
  if (c->dropped) {
    NotifyParent(hwnd, CBN_SELCHANGE);
    if ((c = Combos().Get(hwnd))) UpdateField(hwnd, c);
  } else {
    Chosen(hwnd, true);
  }
}

// Keys of the combo box or its edit field; true when the combo box took the key.
bool ComboKey(HWND hwnd, UINT msg, int vk) {
  Combo* c = Combos().Get(hwnd);
  if (!c) return false;
  bool alt = msg == WM_SYSKEYDOWN;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    // Taken without effect, as the list of CBS_SIMPLE is always shown.
    if (TypeOf(hwnd) == CBS_SIMPLE) return true;
    if (c->dropped)
      Chosen(hwnd, false);
    else
      DropDown(hwnd, false);
    return true;
  }
  if (alt) return false;
  if (c->dropped && vk == VK_RETURN) {
    Chosen(hwnd, false);
    return true;
  }
  if (c->dropped && vk == VK_ESCAPE) {
    Cancel(hwnd);
    return true;
  }
  // Home and End move the selection only without an edit field; otherwise the edit field keeps
  // them for its caret.
  bool list = !HasEdit(hwnd);
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || (list && (vk == VK_HOME || vk == VK_END))) {
    StepSelection(hwnd, c, vk);
    return true;
  }
  return false;
}

void GotFocus(HWND hwnd, Combo* c) {
  // The focus flag covers the combo box and its parts together, so moving between them sends no
  // second CBN_SETFOCUS.
  if (c->focus) return;
  c->focus = true;
  if (!HasEdit(hwnd)) Redraw(hwnd);
  NotifyParent(hwnd, CBN_SETFOCUS);
}

// The focus went to `to`; when that is outside the combo box, the combo box loses it.
void LostFocus(HWND hwnd, HWND to) {
  Combo* c = Combos().Get(hwnd);
  // The pop-up list is compared by itself because IsChild does not find owned windows. A null
  // window, when nothing has the focus, counts as outside.
  if (!c || !c->focus || (to && (to == hwnd || IsChild(hwnd, to) || to == c->list))) return;
  if (c->dropped) Cancel(hwnd);
  if (!(c = Combos().Get(hwnd))) return;
  c->focus = false;
  if (!HasEdit(hwnd)) Redraw(hwnd);
  NotifyParent(hwnd, CBN_KILLFOCUS);
}

// While the list is down, DLGC_WANTMESSAGE keeps a dialog from taking Enter and Escape for its
// default and cancel buttons, so ComboKey can use them to close the list.
LRESULT DlgCode(HWND hwnd) {
  Combo* c = Combos().Get(hwnd);
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (c && c->dropped ? DLGC_WANTMESSAGE : 0);
}

// The edit field of a combo box: the combo box takes the keys that move its list.
LRESULT CALLBACK ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(hwnd);
  Combo* c = Combos().Get(combo);
  // Falls back to the edit class's procedure when no saved one is at hand, such as when the combo
  // box's state is already gone.
  WNDPROC next = c && c->editProc ? c->editProc : EditWndProc;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (c && ComboKey(combo, msg, (int)wParam)) return 0;
      break;
    case WM_CHAR:
      if (c && c->dropped && (wParam == '\r' || wParam == 27)) return 0;
      break;
    case WM_GETDLGCODE:
      return CallWindowProc(next, hwnd, msg, wParam, lParam) | (c ? DlgCode(combo) : 0);
    default:
      break;
  }
  return CallWindowProc(next, hwnd, msg, wParam, lParam);
}

// Makes the list first, then the edit field, then the layout. The order matters: an owner-drawn
// field takes its height from the list's items, and SetFieldHeight needs both windows to place
// them. If a window cannot be made its handle stays null, and WM_CREATE fails the creation.
void Create(HWND hwnd, Combo* c, const CREATESTRUCT* cs) {
  DWORD style = (DWORD)cs->style;
  UINT type = style & kTypeMask;
  c->link = ComboLink{hwnd, OnListSelected, OnListCancelled, OnListDoubleClick};
  c->fieldHeight = FontHeight(c->font) + kFieldExtra;
  c->totalHeight = cs->cy;
  c->droppedHeight = std::max(0, cs->cy - c->fieldHeight);
  DWORD listStyle = WS_BORDER;
  if (style & CBS_SORT) listStyle |= LBS_SORT;
  if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
  // Read from the creation data, because WM_NCCREATE has already removed the scroll bar styles
  // from the window.
  if (style & WS_VSCROLL) listStyle |= WS_VSCROLL;
  if (type == CBS_SIMPLE)
    c->list = CreateWindow(kComboListClass, nullptr, listStyle | WS_CHILD | WS_VISIBLE, 0, c->fieldHeight, cs->cx,
                           c->droppedHeight, hwnd, (HMENU)(uintptr_t)kListId, cs->hInstance, &c->link);
  else
    c->list = CreateWindow(kComboListClass, nullptr, listStyle | WS_POPUP, 0, 0, cs->cx, c->droppedHeight, hwnd,
                           nullptr, cs->hInstance, &c->link);
  if (!(c = Combos().Get(hwnd))) return;
  if (OwnerDrawn(hwnd)) c->fieldHeight = (int)ToList(c, LB_GETITEMHEIGHT, 0, 0) + kFieldExtra;
  if (type != CBS_DROPDOWNLIST) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    c->edit =
        CreateWindow(kEditClass, "", editStyle, 0, 0, 0, 0, hwnd, (HMENU)(uintptr_t)kEditId, cs->hInstance, nullptr);
    if (!(c = Combos().Get(hwnd))) return;
    if (c->edit) c->editProc = (WNDPROC)SetWindowLongPtr(c->edit, GWL_WNDPROC, (LONG_PTR)ComboEditProc);
  }
  SetFieldHeight(hwnd, c, c->fieldHeight);
}

}  // namespace

LRESULT CALLBACK ComboBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // The entry must exist before any other message is handled. Messages that arrive without one
    // go to DefWindowProc.
    Combos().Create(hwnd);
    // The scroll bar styles belong to the list, not to the combo box's own frame.
    SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) & ~(WS_VSCROLL | WS_HSCROLL));
  }
  Combo* c = Combos().Get(hwnd);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      Combos().Erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
      Create(hwnd, c, (const CREATESTRUCT*)lParam);
      c = Combos().Get(hwnd);
      return c && c->list && (c->edit || !HasEdit(hwnd)) ? 0 : -1;
    case WM_DESTROY:
      // The system destroys child windows with their parent, so only the pop-up list is destroyed
      // by hand.
      if (c->list && !(GetWindowLong(c->list, GWL_STYLE) & WS_CHILD)) DestroyWindow(c->list);
      return 0;
    case WM_SIZE:
      Layout(hwnd, c);
      return 0;
    case WM_PAINT: {
      PaintScope ps(hwnd, c->font, wParam);
      PaintCombo(hwnd, ps.dc());
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, (BOOL)wParam);
      if ((c = Combos().Get(hwnd)) && c->list) EnableWindow(c->list, (BOOL)wParam);
      Redraw(hwnd);
      return 0;
    case WM_SETFONT: {
      c->font = (HFONT)wParam;
      if (c->edit) SendMessage(c->edit, WM_SETFONT, wParam, lParam);
      if ((c = Combos().Get(hwnd)) && c->list) SendMessage(c->list, WM_SETFONT, wParam, lParam);
      if (!(c = Combos().Get(hwnd))) return 0;
      // The height is read after the list has received the font, since its item height may depend
      // on it.
      int h = OwnerDrawn(hwnd) ? (int)ToList(c, LB_GETITEMHEIGHT, 0, 0) : FontHeight(c->font);
      SetFieldHeight(hwnd, c, h + kFieldExtra);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT:
      return (LRESULT)c->font;
    case WM_GETDLGCODE:
      return DlgCode(hwnd);
    case WM_CTLCOLOR:
      // The colours of the edit field and the list come from the combo box's parent.
      return SendMessage(GetParent(hwnd), WM_CTLCOLOR, wParam, lParam);
    case WM_SETFOCUS:
      // With an edit field, the focus passes straight on to it, and GotFocus runs when EN_SETFOCUS
      // comes back through WM_COMMAND.
      if (c->edit) {
        SetFocus(c->edit);
        if ((c = Combos().Get(hwnd)) && GetFocus() == c->edit) SendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
      } else {
        GotFocus(hwnd, c);
      }
      return 0;
    case WM_KILLFOCUS:
      LostFocus(hwnd, (HWND)wParam);
      return 0;
    case WM_COMMAND: {
      // The low word of lParam holds the child's handle and the high word its notification code.
      // Messages from anything but the edit field are ignored.
      if (!c->edit || (HWND)(uintptr_t)LOWORD(lParam) != c->edit) return 0;
      switch (HIWORD(lParam)) {
        case EN_SETFOCUS:
          GotFocus(hwnd, c);
          break;
        case EN_KILLFOCUS:
          // EN_KILLFOCUS does not say where the focus went, so the present focus window is asked
          // for.
          LostFocus(hwnd, GetFocus());
          break;
        case EN_UPDATE:
          if (!c->quiet) NotifyParent(hwnd, CBN_EDITUPDATE);
          break;
        case EN_CHANGE:
          if (c->quiet) break;
          if (c->dropped) {
            std::string text = WindowText(c->edit);
            // A start index of -1 searches from the first item. Text that starts no item leaves
            // the selection as it was.
            int i = text.empty() ? -1 : (int)ToList(c, LB_FINDSTRING, (WPARAM)-1, (LPARAM)text.c_str());
            if (i >= 0) ToList(c, LB_SETCURSEL, (WPARAM)i, 0);
          }
          NotifyParent(hwnd, CBN_EDITCHANGE);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt = PointOf(lParam);
      if (TypeOf(hwnd) == CBS_SIMPLE) return 0;
      // With an edit field only the button drops the list; under CBS_DROPDOWNLIST the whole field
      // does.
      if (HasEdit(hwnd) && !PtInside(ButtonRect(hwnd, c), pt)) return 0;
      HWND focusTarget = c->edit ? c->edit : hwnd;
      if (GetFocus() != focusTarget) SetFocus(focusTarget);
      if (!(c = Combos().Get(hwnd))) return 0;
      if (c->dropped)
        Cancel(hwnd);
      else
        DropDown(hwnd, true);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (ComboKey(hwnd, msg, (int)wParam)) return 0;
      return msg == WM_SYSKEYDOWN ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
    case WM_CHAR:
      // Characters below 0x20, such as Enter, Escape and Backspace, do not search.
      if (!HasEdit(hwnd) && wParam >= 0x20) {
        char s[2] = {(char)wParam, 0};
        // The search starts after the current item and wraps round, so pressing the same letter
        // repeatedly walks through the items that begin with it.
        int i = (int)ToList(c, LB_FINDSTRING, (WPARAM)CurSel(c), (LPARAM)s);
        if (i >= 0 && i != CurSel(c)) {
          ToList(c, LB_SETCURSEL, (WPARAM)i, 0);
          if (c->dropped) {
            NotifyParent(hwnd, CBN_SELCHANGE);
            if ((c = Combos().Get(hwnd))) UpdateField(hwnd, c);
          } else {
            Chosen(hwnd, true);
          }
        }
      }
      return 0;
    case WM_SETTEXT:
      if (c->edit) {
        ++c->quiet;
        SetWindowText(c->edit, (LPCSTR)lParam);
        if ((c = Combos().Get(hwnd))) --c->quiet;
        return TRUE;
      } else {
        // Without an edit field, setting the text means selecting the item with exactly that text.
        // If there is none, the selection stays and CB_ERR is returned.
        int i = lParam ? (int)ToList(c, LB_FINDSTRINGEXACT, (WPARAM)-1, lParam) : -1;
        if (i < 0) return CB_ERR;
        ToList(c, LB_SETCURSEL, (WPARAM)i, 0);
        UpdateField(hwnd, c);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (c->edit) return SendMessage(c->edit, msg, wParam, lParam);
      int sel = CurSel(c);
      std::string text = sel >= 0 ? ItemText(c, sel) : std::string();
      if (msg == WM_GETTEXTLENGTH) return (LRESULT)text.size();
      if (!wParam || !lParam) return 0;
      // wParam counts the terminator too: for "Orange" and a buffer of 4, "Ora" is copied and 3
      // returned. The check for zero above keeps the subtraction from wrapping round.
      size_t n = std::min(text.size(), (size_t)wParam - 1);
      memcpy((char*)lParam, text.data(), n);
      ((char*)lParam)[n] = 0;
      return (LRESULT)n;
    }
    case CB_GETEDITSEL:
      return c->edit ? SendMessage(c->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL:
      return c->edit ? (SendMessage(c->edit, EM_SETSEL, 0, lParam), TRUE) : CB_ERR;
    case CB_LIMITTEXT:
      return c->edit ? (SendMessage(c->edit, EM_LIMITTEXT, wParam, 0), TRUE) : CB_ERR;
    case CB_ADDSTRING:
      return ToList(c, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING:
      return ToList(c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      // Read before the deletion, which can change the selection. Only deleting the shown item
      // needs a redraw; an edit field keeps its text.
      int sel = CurSel(c);
      LRESULT r = ToList(c, LB_DELETESTRING, wParam, lParam);
      if (r >= 0 && (int)(int16_t)LOWORD(wParam) == sel && (c = Combos().Get(hwnd)) && !c->edit) Redraw(hwnd);
      return r;
    }
    case CB_RESETCONTENT:
      ToList(c, LB_RESETCONTENT, 0, 0);
      if ((c = Combos().Get(hwnd))) UpdateField(hwnd, c);
      return CB_OKAY;
    case CB_DIR:
      return ToList(c, LB_DIR, wParam, lParam);
    case CB_GETCOUNT:
      return ToList(c, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
      return ToList(c, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
      LRESULT r = ToList(c, LB_SETCURSEL, wParam, 0);
      if ((c = Combos().Get(hwnd))) UpdateField(hwnd, c);
      return r;
    }
    case CB_SELECTSTRING: {
      LRESULT r = ToList(c, LB_SELECTSTRING, wParam, lParam);
      if (r >= 0 && (c = Combos().Get(hwnd))) UpdateField(hwnd, c);
      return r;
    }
    case CB_GETLBTEXT:
      return ToList(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return ToList(c, LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING:
      return ToList(c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return ToList(c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA:
      return ToList(c, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA:
      return ToList(c, LB_SETITEMDATA, wParam, lParam);
    case CB_SHOWDROPDOWN:
      if (wParam)
        DropDown(hwnd, false);
      else if (c->dropped)
        RollUp(hwnd, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // The height covers field and list together, whether or not the list is down: 22 and 78 give
      // 100.
      wr.bottom = wr.top + c->fieldHeight + c->droppedHeight;
      *(RECT*)lParam = wr;
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      // An index of -1 in the low word means the field itself; other values name a list item.
      return (int16_t)LOWORD(wParam) == -1 ? c->fieldHeight : ToList(c, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETITEMHEIGHT:
      if ((int16_t)LOWORD(wParam) == -1) {
        // The height is that of the whole field, with nothing added for frame and margins, and is
        // held between 1 and 255.
        SetFieldHeight(hwnd, c, std::clamp((int)LOWORD(lParam), 1, 255));
        return CB_OKAY;
      }
      return ToList(c, LB_SETITEMHEIGHT, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kv::user::controls
