// The list box: items with text and data (or only data, owner-drawn without LBS_HASSTRINGS),
// sorted without case under LBS_SORT (WM_COMPAREITEM for owner-drawn items without strings),
// one selection, fixed or variable owner-drawn items (WM_MEASUREITEM, WM_DRAWITEM, WM_DELETEITEM),
// vertical scrolling, the keyboard, and LB_DIR over a folder with the DOS pattern rules.
//
// The program's changes send nothing. Under LBS_NOTIFY a mouse press sends LBN_SELCHANGE when it
// is released, each selecting key sends it at once, and a double click sends LBN_DBLCLK. The
// list of a combo box ("ComboLBox") reports to its combo box instead and draws its items on the
// combo box's behalf.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/user/controls_internal.h"
#include "platform/user/style_painter.h"

namespace kv::user::controls {
namespace {

constexpr int kTextIndent = 2;
// Messages carry item indexes as signed 16-bit words, so with at most 32767 items the highest
// index, 32766, still reads back as positive.
constexpr size_t kMaxItems = 32767;

// With strings, text comes from the insert message and data stays 0 until LB_SETITEMDATA. Without
// strings, data takes the whole lParam and text stays empty.
struct Item {
  std::string text;
  DWORD data = 0;
  int height = 0;  // variable owner-drawn items
};

// The state of one list window, owned by the table behind Lists(). Messages sent to the parent can
// run code that destroys the window, so a pointer held across such a send has to be fetched again
// before it is used.
struct ListBox {
  std::vector<Item> items;
  // -1 means no selection; otherwise a valid index, moved along by Insert and Delete so that it
  // stays on the same item.
  int sel = -1;
  // The item with the focus mark. It follows each new selection but stays put when the selection
  // is cleared, and it is 0 in an empty list.
  int caretItem = 0;
  int top = 0;
  // The row height of every list that is not variable. VisibleCount divides by it, so it must not
  // become 0.
  int itemHeight = 1;
  HFONT font = nullptr;
  bool focus = false;
  // Turned off by WM_SETREDRAW: the items and the scroll bar keep changing, but nothing is
  // repainted until it is turned on again.
  bool redraw = true;
  bool pressing = false;      // a mouse press inside the list is under way
  bool wantScroll = false;    // created with WS_VSCROLL: the bar shows when the items need it
  bool dropTracking = false;  // combo list: the press that dropped it is still held
  bool movedIn = false;       // combo list: the held press has moved over the items
  ComboLink link;
};

// The table is made on first use and not deleted, so no static destructor can take it away from
// windows that are torn down late.
StateTable<ListBox>& Lists() {
  static auto* t = new StateTable<ListBox>;
  return *t;
}

DWORD StyleOf(HWND hwnd) { return (DWORD)GetWindowLong(hwnd, GWL_STYLE); }
bool OwnerDraw(HWND hwnd) { return (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool Variable(HWND hwnd) { return (StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) != 0; }
// Decides how lParam is read when items are added or searched: a pointer to text if true, a plain
// DWORD if false.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS); }

// Who owner-draw messages and notifications are made for: the combo box, or the list itself.
HWND Identity(HWND hwnd, const ListBox* l) { return l->link.combo ? l->link.combo : hwnd; }
UINT CtlType(const ListBox* l) { return l->link.combo ? ODT_COMBOBOX : ODT_LISTBOX; }

// An index outside the list gives the common height, even in a variable list. The lower bound of 1
// covers items whose height is still 0, so that each row takes some space.
int HeightOf(HWND hwnd, const ListBox* l, int i) {
  if (Variable(hwnd) && i >= 0 && i < (int)l->items.size()) return std::max(1, l->items[i].height);
  return l->itemHeight;
}

// The client rectangle of item i (it may lie outside the client area).
RECT ItemRect(HWND hwnd, const ListBox* l, int i) {
  // Works outward from the top item, which sits at y = 0. With rows of 16 and top = 2, item 4
  // starts at 32 and item 0 at -32.
  RECT c = ClientRect(hwnd);
  int y = 0;
  if (i >= l->top)
    for (int k = l->top; k < i; ++k) y += HeightOf(hwnd, l, k);
  else
    for (int k = i; k < l->top; ++k) y -= HeightOf(hwnd, l, k);
  return RECT{0, y, c.right, y + HeightOf(hwnd, l, i)};
}

// How many items fit completely, counted from the top item, and at least 1 so that paging still
// moves in a very low window.
int VisibleCount(HWND hwnd, const ListBox* l) {
  RECT c = ClientRect(hwnd);
  int n = 0;
  for (int i = l->top, y = 0; i < (int)l->items.size(); ++i) {
    y += HeightOf(hwnd, l, i);
    if (y > c.bottom) break;
    ++n;
  }
  // For equal rows the division replaces the loop's count, so the result does not depend on top or
  // on how many items exist; MaxTop needs that. A client height of 100 with rows of 16 gives 6.
  if (!Variable(hwnd)) n = std::max(1, (int)c.bottom / l->itemHeight);
  return std::max(1, n);
}

// The highest top index that still fills the list.
int MaxTop(HWND hwnd, const ListBox* l) {
  int n = (int)l->items.size();
  // 20 items with 6 visible give 14, which leaves items 14 to 19 on view.
  if (!Variable(hwnd)) return std::max(0, n - VisibleCount(hwnd, l));
  RECT c = ClientRect(hwnd);
  // Rows of different heights are added from the end upwards while they still fit. With a client
  // height of 50 and last rows of 20 each, two fit and the result is n - 2.
  int y = 0, top = n;
  while (top > 0 && y + HeightOf(hwnd, l, top - 1) <= c.bottom) y += HeightOf(hwnd, l, --top);
  // If even the last item is taller than the client area, the loop leaves top at n; this brings it
  // back to the last item. An empty list gives 0.
  return std::min(top, std::max(0, n - 1));
}

// Only the vertical position counts. A point above the top item or below the last one gives -1.
// The lower edge of the client area is not tested, so callers that hold the mouse capture compare
// with it themselves.
int ItemAt(HWND hwnd, const ListBox* l, POINT pt) {
  int y = 0;
  for (int i = l->top; i < (int)l->items.size(); ++i) {
    int h = HeightOf(hwnd, l, i);
    if (pt.y >= y && pt.y < y + h) return i;
    y += h;
  }
  return -1;
}

void UpdateScrollBar(HWND hwnd, ListBox* l) {
  // wantScroll is used instead of the current style because hiding the bar clears WS_VSCROLL, and
  // the list must still be able to bring it back.
  if (!l->wantScroll) return;
  int maxTop = MaxTop(hwnd, l);
  bool keep = (StyleOf(hwnd) & LBS_DISABLENOSCROLL) != 0;
  if (maxTop > 0 || keep) {
    // SetScrollRange shows the bar for a range that is not empty and hides it for an empty one.
    // The minimum of 1 keeps the bar in view under LBS_DISABLENOSCROLL when all items fit.
    SetScrollRange(hwnd, SB_VERT, 0, std::max(1, maxTop), FALSE);
    // Must follow the range, because the position is clamped to the range in force.
    SetScrollPos(hwnd, SB_VERT, l->top, TRUE);
    EnableScrollBar(hwnd, SB_VERT, maxTop > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  } else if (StyleOf(hwnd) & WS_VSCROLL) {
    ShowScrollBar(hwnd, SB_VERT, FALSE);
  }
}

void DrawItem(HWND hwnd, ListBox* l, HDC dc, int i, UINT action) {
  RECT r = ItemRect(hwnd, l, i);
  bool selected = i == l->sel;
  // The list of a combo box draws no focus mark of its own.
  bool focusItem = l->focus && i == l->caretItem && !l->link.combo;
  if (OwnerDraw(hwnd)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = CtlType(l);
    dis.CtlID = (UINT)GetDlgCtrlID(Identity(hwnd, l));
    dis.itemID = (UINT)i;
    dis.itemAction = action;
    dis.itemState =
        (selected ? ODS_SELECTED : 0) | (focusItem ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = Identity(hwnd, l);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = l->items[i].data;
    // For a combo list the message goes to the parent of the combo box, under the combo box's id,
    // so that parent sees one control. Its handler may change or destroy the list.
    SendDrawItem(GetParent(Identity(hwnd, l)), dis);
    return;
  }
  if (action == ODA_FOCUS) {
    style::FocusRect(dc, r);
    return;
  }
  // ControlColor has to run before the text colour is chosen below: an enabled, unselected item
  // takes the colour then found in the dc, so a colour set during this call takes effect.
  HBRUSH brush = selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : ControlColor(Identity(hwnd, l), dc, CTLCOLOR_LISTBOX);
  if (brush) FillRect(dc, &r, brush);
  COLORREF oldText = SetTextColor(dc, selected                ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : IsWindowEnabled(hwnd) ? GetTextColor(dc)
                                                              : GetSysColor(COLOR_GRAYTEXT));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT t{r.left + kTextIndent, r.top, r.right, r.bottom};
  // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
  DrawText(dc, l->items[i].text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  if (focusItem) style::FocusRect(dc, r);
}

void PaintList(HWND hwnd, HDC dc) {
  ListBox* l = Lists().Get(hwnd);
  if (!l || !dc) return;
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(l->font));
  RECT c = ClientRect(hwnd);
  int y = 0;
  for (int i = l->top; i < (int)l->items.size() && y < c.bottom; ++i) {
    DrawItem(hwnd, l, dc, i, ODA_DRAWENTIRE);
    // Drawing may have run the parent's code; if that destroyed the window, the state is gone and
    // painting stops.
    if (!(l = Lists().Get(hwnd))) return;
    y += HeightOf(hwnd, l, i);
  }
  // WM_ERASEBKGND erases nothing, so the space under the last item has to be filled here or old
  // pixels would remain.
  if (y < c.bottom) {
    RECT rest{0, y, c.right, c.bottom};
    HBRUSH brush = ControlColor(Identity(hwnd, l), dc, CTLCOLOR_LISTBOX);
    if (brush) FillRect(dc, &rest, brush);
  }
  // An empty list has no item to carry the focus mark, so a rectangle one row high at the top
  // shows it.
  if (l->focus && l->items.empty() && !l->link.combo) style::FocusRect(dc, RECT{0, 0, c.right, l->itemHeight});
  SelectObject(dc, oldFont);
}

void Invalidate(HWND hwnd, ListBox* l) {
  // The scroll bar is brought up to date even while redrawing is off, since later changes build on
  // its range.
  UpdateScrollBar(hwnd, l);
  if (l->redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Draws one item at once (a selection or focus change).
void RedrawItem(HWND hwnd, ListBox* l, int i, UINT action) {
  // Indexes outside the list are ignored, so callers can pass a former selection of -1 without
  // testing it.
  if (i < 0 || i >= (int)l->items.size() || !l->redraw || !IsWindowVisible(hwnd)) return;
  RECT r = ItemRect(hwnd, l, i), c = ClientRect(hwnd);
  if (r.bottom <= 0 || r.top >= c.bottom) return;
  HDC dc = GetDC(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(l->font));
  DrawItem(hwnd, l, dc, i, action);
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd, dc);
}

void SetTop(HWND hwnd, ListBox* l, int top) {
  // Callers pass unchecked sums: a page up from top 2 by 5 rows asks for -3 and gets 0.
  top = std::clamp(top, 0, MaxTop(hwnd, l));
  if (top == l->top) return;
  l->top = top;
  Invalidate(hwnd, l);
}

void EnsureVisible(HWND hwnd, ListBox* l, int i) {
  if (i < 0) return;
  if (i < l->top) {
    SetTop(hwnd, l, i);
    return;
  }
  RECT r = ItemRect(hwnd, l, i), c = ClientRect(hwnd);
  // Moves down one row at a time, since heights can differ. With a client height of 96, rows of 16
  // and top 0, item 7 ends at 128, then 112, then 96, and the loop stops at top 2. The second
  // condition ends it for an item taller than the client area.
  while (r.bottom > c.bottom && l->top < i) {
    SetTop(hwnd, l, l->top + 1);
    r = ItemRect(hwnd, l, i);
    // SetTop goes no further than MaxTop, so without this the loop could repeat for ever.
    if (l->top == MaxTop(hwnd, l)) break;
  }
}

// Selects an item and moves the caret to it, or clears the selection for -1 or an index outside
// the list. It does not notify or scroll; callers add Notify and EnsureVisible as needed.
void SetSel(HWND hwnd, ListBox* l, int i) {
  if (i < -1 || i >= (int)l->items.size()) i = -1;
  int old = l->sel, oldCaret = l->caretItem;
  if (i >= 0) l->caretItem = i;
  if (old == i && oldCaret == l->caretItem) return;
  // The new state must be stored before any drawing, because DrawItem reads it to choose between
  // highlighted and plain.
  l->sel = i;
  bool owner = OwnerDraw(hwnd);
  // Owner-drawn items get focus and selection changes as separate actions: the old caret first,
  // then the old and new selection, and the new caret last.
  if (l->focus && oldCaret != l->caretItem) RedrawItem(hwnd, l, oldCaret, owner ? ODA_FOCUS : ODA_DRAWENTIRE);
  if (old != i) {
    RedrawItem(hwnd, l, old, owner ? ODA_SELECT : ODA_DRAWENTIRE);
    RedrawItem(hwnd, l, i, owner ? ODA_SELECT : ODA_DRAWENTIRE);
  }
  if (l->focus && oldCaret != l->caretItem) RedrawItem(hwnd, l, l->caretItem, owner ? ODA_FOCUS : ODA_DRAWENTIRE);
}

// Silent for the list of a combo box, which hears of choices through the link's callbacks.
// LBS_NOTIFY is not tested here; the callers that send selection codes ask Notifies first.
void Notify(HWND hwnd, const ListBox* l, int code) {
  if (!l->link.combo) NotifyParent(hwnd, code);
}

bool Notifies(HWND hwnd) { return (StyleOf(hwnd) & LBS_NOTIFY) != 0; }

// Compares a new item with one in the list; a negative result means the new one belongs before it.
// Without strings the parent decides, so the list may be gone on return.
int Compare(HWND hwnd, ListBox* l, const Item& a, int indexB) {
  const Item& b = l->items[indexB];
  if (HasStrings(hwnd)) return strcasecmp(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = CtlType(l);
  HWND id = Identity(hwnd, l);
  cis.CtlID = (UINT)GetDlgCtrlID(id);
  cis.hwndItem = id;
  // The new item has no index yet, which -1 tells the parent.
  cis.itemID1 = (UINT)-1;
  cis.itemData1 = a.data;
  cis.itemID2 = (UINT)indexB;
  cis.itemData2 = b.data;
  return (int)SendMessage(GetParent(id), WM_COMPAREITEM, cis.CtlID, (LPARAM)&cis);
}

// Asks the parent for a height. The item is a local of the caller and not yet in the list, so
// changes to the list during the message cannot move it.
void Measure(HWND hwnd, ListBox* l, int index, Item& item) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = CtlType(l);
  HWND id = Identity(hwnd, l);
  mis.CtlID = (UINT)GetDlgCtrlID(id);
  mis.itemID = (UINT)std::max(index, 0);
  mis.itemWidth = (UINT)ClientRect(hwnd).right;
  // Filled in beforehand, so a parent that does not answer leaves the height of the font.
  mis.itemHeight = (UINT)FontHeight(l->font);
  mis.itemData = item.data;
  SendMessage(GetParent(id), WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
  // An answer of 0 becomes 1 and 300 becomes 255.
  item.height = std::clamp((int)mis.itemHeight, 1, 255);
}

// Adds an item and returns its index. A sorted insert ignores `at`; otherwise a negative `at`
// appends and one past the end fails.
LRESULT Insert(HWND hwnd, ListBox* l, int at, LPARAM lParam, bool sorted) {
  if (l->items.size() >= kMaxItems) return LB_ERRSPACE;
  Item item;
  if (HasStrings(hwnd))
    item.text = lParam ? (LPCSTR)lParam : "";
  else
    item.data = (DWORD)lParam;
  int n = (int)l->items.size();
  if (sorted) {
    at = n;
    for (int i = 0; i < n; ++i) {
      // The new item goes before the first one that is greater, so equal items keep their order of
      // arrival: "b" added to "a", "B", "c" lands at 2, after "B".
      if (Compare(hwnd, l, item, i) < 0) {
        at = i;
        break;
      }
      if (!(l = Lists().Get(hwnd))) return LB_ERR;
    }
  } else if (at < 0) {
    at = n;
  } else if (at > n) {
    return LB_ERR;
  }
  if (Variable(hwnd)) Measure(hwnd, l, at, item);
  if (!(l = Lists().Get(hwnd))) return LB_ERR;
  l->items.insert(l->items.begin() + at, std::move(item));
  // Moves the selection with its item when the new one goes in at or before it.
  if (l->sel >= at) ++l->sel;
  // The size test keeps the caret at 0 when the first item enters an empty list.
  if (l->caretItem >= at && (int)l->items.size() > 1) ++l->caretItem;
  Invalidate(hwnd, l);
  return at;
}

// Must run while the item is still in the list, because the parent is handed its data, for
// instance to free what it refers to.
void SendDelete(HWND hwnd, ListBox* l, int i) {
  if (!OwnerDraw(hwnd)) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = CtlType(l);
  HWND id = Identity(hwnd, l);
  dis.CtlID = (UINT)GetDlgCtrlID(id);
  dis.itemID = (UINT)i;
  dis.hwndItem = id;
  dis.itemData = l->items[i].data;
  SendMessage(GetParent(id), WM_DELETEITEM, dis.CtlID, (LPARAM)&dis);
}

LRESULT Delete(HWND hwnd, ListBox* l, int i) {
  if (i < 0 || i >= (int)l->items.size()) return LB_ERR;
  SendDelete(hwnd, l, i);
  // The parent's handler may have destroyed the window or removed items itself, so both the state
  // and the index are tested again.
  if (!(l = Lists().Get(hwnd)) || i >= (int)l->items.size()) return LB_ERR;
  l->items.erase(l->items.begin() + i);
  if (l->sel == i)
    l->sel = -1;
  else if (l->sel > i)
    --l->sel;
  if (l->caretItem > i) --l->caretItem;
  // If the caret was on the deleted item, it now stands on the one that followed. After the last
  // of three items goes, index 2 is brought back to 1; an empty list gives 0.
  l->caretItem = std::clamp(l->caretItem, 0, std::max(0, (int)l->items.size() - 1));
  l->top = std::clamp(l->top, 0, MaxTop(hwnd, l));
  Invalidate(hwnd, l);
  return (LRESULT)l->items.size();
}

void Reset(HWND hwnd, ListBox* l) {
  // The items stay in place until each has been reported, and the count is read anew on each pass
  // because a handler may alter it.
  for (int i = 0; i < (int)l->items.size(); ++i) {
    SendDelete(hwnd, l, i);
    if (!(l = Lists().Get(hwnd))) return;
  }
  l->items.clear();
  l->sel = -1;
  l->caretItem = 0;
  l->top = 0;
  Invalidate(hwnd, l);
}

// Prefix (or whole text) search without case after `start`, wrapping; items without strings
// compare their data.
int Find(HWND hwnd, const ListBox* l, int start, LPARAM lParam, bool exact) {
  int n = (int)l->items.size();
  if (n == 0) return LB_ERR;
  // A start outside the list counts as -1, so the search begins at item 0.
  if (start < -1 || start >= n) start = -1;
  bool strings = HasStrings(hwnd);
  std::string s = strings && lParam ? (LPCSTR)lParam : "";
  for (int k = 1; k <= n; ++k) {
    // Begins after start and tests start itself last: with 5 items and start 3 the order is 4, 0,
    // 1, 2, 3.
    int i = (start + k) % n;
    const Item& item = l->items[i];
    bool hit;
    if (!strings)
      hit = item.data == (DWORD)lParam;
    else if (exact)
      hit = strcasecmp(item.text.c_str(), s.c_str()) == 0;
    else
      hit = strncasecmp(item.text.c_str(), s.c_str(), s.size()) == 0;
    if (hit) return i;
  }
  return LB_ERR;
}

LRESULT Dir(HWND hwnd, ListBox* l, UINT attrs, LPCSTR spec) {
  std::string path = spec ? spec : "*.*";
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : (slash == 0 ? "/" : path.substr(0, slash));
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.empty()) pattern = "*.*";
  unsigned find = _A_NORMAL;
  if (attrs & DDL_DIRECTORY) find |= _A_SUBDIR;
  if (attrs & DDL_HIDDEN) find |= _A_HIDDEN;
  if (attrs & DDL_SYSTEM) find |= _A_SYSTEM;
  LRESULT last = LB_ERR;
  for (const kv::FoundFile& f : kv::FindFiles(folder, pattern, find)) {
    unsigned kind = f.attrib & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH);
    // The DDL_ and _A_ attribute bits have the same values, so they can be compared directly. With
    // DDL_EXCLUSIVE and DDL_DIRECTORY, plain files share no bit with attrs and are skipped.
    if ((attrs & DDL_EXCLUSIVE) && !(kind & attrs)) continue;
    if ((kind & _A_SUBDIR) && !(attrs & DDL_DIRECTORY)) continue;
    std::string name = (kind & _A_SUBDIR) ? "[" + f.name + "]" : f.name;
    LRESULT r = Insert(hwnd, l, -1, (LPARAM)name.c_str(), (StyleOf(hwnd) & LBS_SORT) != 0);
    if (!(l = Lists().Get(hwnd))) return LB_ERR;
    // A full list ends the listing with the error; names already added stay.
    if (r < 0) return r;
    last = r;
  }
  // The index of the item inserted last, or LB_ERR if nothing matched.
  return last;
}

// The user moved the selection with a key: select, show, notify.
void KeySelect(HWND hwnd, ListBox* l, int i) {
  int n = (int)l->items.size();
  if (n == 0) return;
  // Keys at either end stay on the end item, and the notification below still goes out.
  i = std::clamp(i, 0, n - 1);
  SetSel(hwnd, l, i);
  EnsureVisible(hwnd, l, i);
  // Comes last because the parent may destroy the list in its handler; by now it can also read the
  // new selection.
  if (Notifies(hwnd)) Notify(hwnd, l, LBN_SELCHANGE);
}

void KeyDown(HWND hwnd, ListBox* l, int vk) {
  int cur = l->sel >= 0 ? l->sel : l->caretItem;
  // One row less than a full page, so one row stays in view as context: 6 visible rows move by 5.
  int page = std::max(1, VisibleCount(hwnd, l) - 1);
  switch (vk) {
    case VK_UP:
      KeySelect(hwnd, l, l->sel < 0 ? 0 : cur - 1);
      break;
    case VK_DOWN:
      KeySelect(hwnd, l, l->sel < 0 ? 0 : cur + 1);
      break;
    case VK_PRIOR:
      KeySelect(hwnd, l, cur - page);
      break;
    case VK_NEXT:
      KeySelect(hwnd, l, cur + page);
      break;
    case VK_HOME:
      KeySelect(hwnd, l, 0);
      break;
    case VK_END:
      KeySelect(hwnd, l, (int)l->items.size() - 1);
      break;
    default:
      break;
  }
}

void CharSelect(HWND hwnd, ListBox* l, char ch) {
  // The cast keeps characters from 0x80 up, which a signed char would make negative, from being
  // taken for control codes.
  if (!HasStrings(hwnd) || (unsigned char)ch < 0x20) return;
  char s[2] = {ch, 0};
  // The search starts after the selection, so pressing the same letter again steps through the
  // items that begin with it and then wraps.
  int i = Find(hwnd, l, l->sel, (LPARAM)s, false);
  if (i >= 0) KeySelect(hwnd, l, i);
}

// A press, move or release of the list of a combo box (which holds the capture while dropped).
void ComboMouse(HWND hwnd, ListBox* l, UINT msg, POINT pt) {
  RECT c = ClientRect(hwnd);
  bool inClient = PtInside(c, pt);
  POINT screen = pt;
  ClientToScreen(hwnd, &screen);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  bool inWindow = PtInside(wr, screen);
  HWND combo = l->link.combo;
  switch (msg) {
    case WM_MOUSEMOVE:
      if (inClient) {  // the item under the pointer is the selection while the list is down
        int i = ItemAt(hwnd, l, pt);
        if (i >= 0) {
          // Notes that the press that opened the list has reached an item, so its release may
          // choose one.
          if (l->dropTracking) l->movedIn = true;
          SetSel(hwnd, l, i);
        }
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!inWindow) {
        // The capture brings presses from anywhere on the screen here; one outside the list closes
        // it without a choice.
        if (l->link.cancelled) l->link.cancelled(combo);
        return;
      }
      if (!inClient) {
        // Inside the window but outside the client area lies the scroll bar. The capture sends its
        // presses here as client messages, so they are handed on by screen position.
        TrackWindowScrollBar(hwnd, SB_VERT, screen);
        // The drop-down list needs the capture back after the scroll tracking, unless it was
        // hidden or destroyed meanwhile.
        if (IsWindow(hwnd) && IsWindowVisible(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) SetCapture(hwnd);
        return;
      }
      if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) {
        HWND focus = GetFocus();
        // The focus belongs to the combo box or one of its children, such as its edit field, and
        // not to the list.
        if (focus != combo && !IsChild(combo, focus)) SetFocus(combo);
        if (!(l = Lists().Get(hwnd))) return;
      }
      if (int i = ItemAt(hwnd, l, pt); i >= 0) SetSel(hwnd, l, i);
      if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) {
        // The list of CBS_SIMPLE is always shown and takes presses like a plain list.
        if (msg == WM_LBUTTONDBLCLK) {
          if (l->link.selected) l->link.selected(combo, true);
          if (IsWindow(combo) && l->link.doubleClicked) l->link.doubleClicked(combo);
          return;
        }
        SetCapture(hwnd);
      }
      l->pressing = true;
      return;
    case WM_LBUTTONUP: {
      // A release chooses only over an item, and only if the press began in the list or was
      // dragged onto it. Letting go of the button that opened the list, without moving over the
      // items, leaves the list open.
      bool chose = inClient && ItemAt(hwnd, l, pt) >= 0 && (l->pressing || l->movedIn);
      l->pressing = false;
      l->dropTracking = false;
      l->movedIn = false;
      // Only the always visible list gives up the capture here; a drop-down list keeps it to
      // notice presses outside.
      if ((GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && GetCapture() == hwnd) ReleaseCapture();
      if (chose && l->link.selected) l->link.selected(combo, true);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void SetListComboLink(HWND list, const ComboLink& link) {
  if (ListBox* l = Lists().Get(list)) l->link = link;
}

// Called when the list drops down. buttonHeld tells that the opening press is still down, which
// allows choosing by dragging in one movement.
void BeginListTracking(HWND list, bool buttonHeld) {
  ListBox* l = Lists().Get(list);
  if (!l) return;
  l->dropTracking = buttonHeld;
  l->movedIn = false;
  l->pressing = false;
  SetCapture(list);
}

LRESULT CALLBACK ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    ListBox* l = Lists().Create(hwnd);
    auto* cs = (CREATESTRUCT*)lParam;
    // The list of a combo box gets its link in the creation parameter.
    char cls[16] = {};
    GetClassName(hwnd, cls, sizeof cls);
    // The class must be checked, because the creation parameter of an ordinary list box is the
    // program's own and no ComboLink.
    if (cs && cs->lpCreateParams && strcasecmp(cls, kComboListClass) == 0)
      l->link = *(const ComboLink*)cs->lpCreateParams;
    l->wantScroll = cs && (cs->style & WS_VSCROLL);
  }
  ListBox* l = Lists().Get(hwnd);
  // Messages before WM_NCCREATE or after WM_NCDESTROY find no state and get the default handling.
  if (!l) return DefWindowProc(hwnd, msg, wParam, lParam);
  bool sorted = (StyleOf(hwnd) & LBS_SORT) != 0;
  switch (msg) {
    case WM_NCDESTROY:
      Lists().Erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
      l->itemHeight = FontHeight(l->font);
      // Fixed owner-drawn lists ask for one height here, for all rows. Variable lists ask for each
      // item as it is inserted.
      if (OwnerDraw(hwnd) && !Variable(hwnd)) {
        Item probe;
        Measure(hwnd, l, 0, probe);
        if (!(l = Lists().Get(hwnd))) return -1;
        l->itemHeight = probe.height;
      }
      UpdateScrollBar(hwnd, l);
      return 0;
    }
    case WM_DESTROY:
      // The parent hears about the items here; the state itself lives on until WM_NCDESTROY.
      for (int i = 0; i < (int)l->items.size(); ++i) {
        SendDelete(hwnd, l, i);
        if (!(l = Lists().Get(hwnd))) return 0;
      }
      return 0;
    case WM_SIZE:
      // A taller window lowers MaxTop, so the top item may have to move up to keep the list
      // filled.
      l->top = std::clamp(l->top, 0, MaxTop(hwnd, l));
      UpdateScrollBar(hwnd, l);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
      PaintScope ps(hwnd, l->font, wParam);
      PaintList(hwnd, ps.dc());
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the painting fills everything
    case WM_SETREDRAW:
      l->redraw = wParam != 0;
      if (l->redraw) Invalidate(hwnd, l);
      return 0;
    case WM_ENABLE:
      Invalidate(hwnd, l);
      return 0;
    case WM_SETFONT:
      l->font = (HFONT)wParam;
      // Owner-drawn rows keep the height their parent gave, whatever the font.
      if (!OwnerDraw(hwnd)) l->itemHeight = FontHeight(l->font);
      if (lParam) Invalidate(hwnd, l);
      return 0;
    case WM_GETFONT:
      return (LRESULT)l->font;
    case WM_SETFOCUS:
      l->focus = true;
      RedrawItem(hwnd, l, l->caretItem, OwnerDraw(hwnd) ? ODA_FOCUS : ODA_DRAWENTIRE);
      Notify(hwnd, l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l->focus = false;
      RedrawItem(hwnd, l, l->caretItem, OwnerDraw(hwnd) ? ODA_FOCUS : ODA_DRAWENTIRE);
      if ((l = Lists().Get(hwnd)) && l->pressing && GetCapture() == hwnd) {
        // Losing the focus during a press abandons it, so the later release sends no
        // LBN_SELCHANGE.
        l->pressing = false;
        ReleaseCapture();
      }
      Notify(hwnd, l, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      POINT pt = PointOf(lParam);
      if (l->link.combo) {
        ComboMouse(hwnd, l, msg, pt);
        return 0;
      }
      if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus sends messages to other windows, whose handlers may destroy this one.
        if (!(l = Lists().Get(hwnd))) return 0;
        int i = ItemAt(hwnd, l, pt);
        if (i >= 0) SetSel(hwnd, l, i);
        if (msg == WM_LBUTTONDBLCLK) {
          if (Notifies(hwnd) && i >= 0) Notify(hwnd, l, LBN_DBLCLK);
          // A double click does not count as a press under way, so its release sends nothing more.
          return 0;
        }
        l->pressing = true;
        SetCapture(hwnd);
      } else if (msg == WM_MOUSEMOVE) {
        if (!l->pressing || GetCapture() != hwnd) return 0;
        RECT c = ClientRect(hwnd);
        // Dragging past an edge picks the nearest item out of view, so each move scrolls the list:
        // with top 4 and 6 rows visible, above gives 3 and below gives 10.
        int i = pt.y < 0 ? l->top - 1 : pt.y >= c.bottom ? l->top + VisibleCount(hwnd, l) : ItemAt(hwnd, l, pt);
        if (i >= 0 && i < (int)l->items.size()) {
          SetSel(hwnd, l, i);
          EnsureVisible(hwnd, l, i);
        }
      } else if (l->pressing) {
        l->pressing = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (Notifies(hwnd) && !l->items.empty()) Notify(hwnd, l, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_KEYDOWN:
      KeyDown(hwnd, l, (int)wParam);
      return 0;
    case WM_CHAR:
      CharSelect(hwnd, l, (char)wParam);
      return 0;
    case WM_VSCROLL: {
      int page = std::max(1, VisibleCount(hwnd, l) - 1);
      switch (wParam) {
        case SB_LINEUP:
          SetTop(hwnd, l, l->top - 1);
          break;
        case SB_LINEDOWN:
          SetTop(hwnd, l, l->top + 1);
          break;
        case SB_PAGEUP:
          SetTop(hwnd, l, l->top - page);
          break;
        case SB_PAGEDOWN:
          SetTop(hwnd, l, l->top + page);
          break;
        case SB_TOP:
          SetTop(hwnd, l, 0);
          break;
        case SB_BOTTOM:
          SetTop(hwnd, l, MaxTop(hwnd, l));
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // The thumb position comes in the low word of lParam. SetTop then sets the bar's
          // position, since the bar does not move itself.
          SetTop(hwnd, l, (int16_t)LOWORD(lParam));
          break;
        default:
          break;
      }
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(hwnd, l, -1, lParam, sorted);
    case LB_INSERTSTRING:
      // The word is read as signed, so 0xFFFF becomes -1 and appends. The item goes where it is
      // asked to go even under LBS_SORT.
      return Insert(hwnd, l, (int)(int16_t)LOWORD(wParam), lParam, false);
    case LB_DELETESTRING:
      return Delete(hwnd, l, (int)(int16_t)LOWORD(wParam));
    case LB_RESETCONTENT:
      Reset(hwnd, l);
      return TRUE;
    case LB_GETCOUNT:
      return (LRESULT)l->items.size();
    case LB_GETCURSEL:
      return l->sel;
    case LB_SETCURSEL: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < -1 || i >= (int)l->items.size()) return LB_ERR;
      SetSel(hwnd, l, i);
      if (i >= 0) EnsureVisible(hwnd, l, i);
      // Clearing the selection with -1 also returns LB_ERR, although it has been done.
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETSEL: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < 0 || i >= (int)l->items.size()) return LB_ERR;
      return i == l->sel ? 1 : 0;
    }
    case LB_SETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
      return LB_ERR;  // lists of one selection
    case LB_GETTEXT: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < 0 || i >= (int)l->items.size() || !lParam) return LB_ERR;
      if (!HasStrings(hwnd)) {
        memcpy((void*)lParam, &l->items[i].data, sizeof(DWORD));
        return sizeof(DWORD);
      }
      const std::string& t = l->items[i].text;
      // The buffer must hold one byte more than LB_GETTEXTLEN reports, for the closing null.
      memcpy((char*)lParam, t.c_str(), t.size() + 1);
      return (LRESULT)t.size();
    }
    case LB_GETTEXTLEN: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < 0 || i >= (int)l->items.size()) return LB_ERR;
      return HasStrings(hwnd) ? (LRESULT)l->items[i].text.size() : (LRESULT)sizeof(DWORD);
    }
    case LB_FINDSTRING:
      return Find(hwnd, l, (int)(int16_t)LOWORD(wParam), lParam, false);
    case LB_FINDSTRINGEXACT:
      return Find(hwnd, l, (int)(int16_t)LOWORD(wParam), lParam, true);
    case LB_SELECTSTRING: {
      int i = Find(hwnd, l, (int)(int16_t)LOWORD(wParam), lParam, false);
      if (i < 0) return LB_ERR;
      SetSel(hwnd, l, i);
      EnsureVisible(hwnd, l, i);
      return i;
    }
    case LB_DIR:
      return Dir(hwnd, l, (UINT)wParam, (LPCSTR)lParam);
    case LB_GETTOPINDEX:
      return l->top;
    case LB_SETTOPINDEX: {
      int i = (int)(int16_t)LOWORD(wParam);
      // Index 0 is accepted even when the list is empty.
      if (i < 0 || i >= std::max(1, (int)l->items.size())) return LB_ERR;
      SetTop(hwnd, l, i);
      return LB_OKAY;
    }
    case LB_GETITEMDATA: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < 0 || i >= (int)l->items.size()) return LB_ERR;
      return (LRESULT)l->items[i].data;
    }
    case LB_SETITEMDATA: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < 0 || i >= (int)l->items.size()) return LB_ERR;
      l->items[i].data = (DWORD)lParam;
      return LB_OKAY;
    }
    case LB_GETITEMRECT: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < 0 || i >= (int)l->items.size() || !lParam) return LB_ERR;
      *(RECT*)lParam = ItemRect(hwnd, l, i);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
      return HeightOf(hwnd, l, (int)(int16_t)LOWORD(wParam));
    case LB_SETITEMHEIGHT: {
      // Applies to one item in a variable list and to every row otherwise, where the index is
      // ignored.
      int h = std::clamp((int)LOWORD(lParam), 1, 255);
      int i = (int)(int16_t)LOWORD(wParam);
      if (Variable(hwnd)) {
        if (i < 0 || i >= (int)l->items.size()) return LB_ERR;
        l->items[i].height = h;
      } else {
        l->itemHeight = h;
      }
      Invalidate(hwnd, l);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX:
      return l->caretItem;
    case LB_SETCARETINDEX: {
      int i = (int)(int16_t)LOWORD(wParam);
      if (i < 0 || i >= (int)l->items.size()) return LB_ERR;
      int old = l->caretItem;
      // Moves the focus mark alone; the selection stays where it is.
      l->caretItem = i;
      if (l->focus) {
        RedrawItem(hwnd, l, old, OwnerDraw(hwnd) ? ODA_FOCUS : ODA_DRAWENTIRE);
        RedrawItem(hwnd, l, i, OwnerDraw(hwnd) ? ODA_FOCUS : ODA_DRAWENTIRE);
      }
      EnsureVisible(hwnd, l, i);
      return LB_OKAY;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kv::user::controls
