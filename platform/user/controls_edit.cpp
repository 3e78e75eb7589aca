// The edit control: single-line (with a caret, a selection, horizontal scrolling) and multi-line
// (lines broken at CR LF and, without ES_AUTOHSCROLL, wrapped at the width; vertical scrolling),
// the clipboard messages, one level of undo, a length limit and read-only mode.
//
// Every change of the text, typed or set by the program (WM_SETTEXT, EM_REPLACESEL, WM_CLEAR,
// WM_CUT, WM_PASTE, EM_UNDO), sends EN_UPDATE and then EN_CHANGE to the parent before the call
// returns; an insertion cut short by the limit sends EN_MAXTEXT first. The selection runs from the
// anchor to the caret; EM_GETSEL gives MAKELONG(start, end) with start <= end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/controls_internal.h"
#include "platform/user/wm.h"

namespace kv::user::controls {
namespace {

constexpr int kDefaultLimit = 30000;
// Also the limit that EM_LIMITTEXT sets when it is given 0.
constexpr int kMaxLimit = 65535;
constexpr int kMargin = 2;  // between the client edge and the text
constexpr int kCaretWidth = 1;

// Offsets are bytes in Edit::text. For every line but the last, start + length + breakLength is
// the start of the next one: "ab\r\nc" gives {0, 2, 2} and {4, 1, 0}.
struct Line {
  int start = 0;
  int length = 0;       // characters shown, without the line break
  int breakLength = 0;  // 2 for CR LF, 1 for LF, 0 for a wrapped line or the last one
};

// The anchor and caret are byte offsets from 0 to text.size(). The lines are derived from the
// text, the style, the widths and the client width, so a change to one of these needs Layout
// before the lines are used. From WM_NCCREATE on there is at least one line, which lets the code
// index lines with the result of LineOf unchecked.
struct Edit {
  std::string text;
  int anchor = 0;
  int caret = 0;
  int limit = kDefaultLimit;
  bool modified = false;
  bool canUndo = false;
  // The one saved state. Undo swaps it with the current one, so a second undo brings the undone
  // change back.
  std::string undoText;
  int undoAnchor = 0;
  int undoCaret = 0;
  bool typing = false;  // the last change was typing at the caret: more typing joins its undo step
  int xOffset = 0;      // pixels scrolled to the left
  int firstLine = 0;    // multi-line: the first line shown
  HFONT font = nullptr;
  bool focus = false;
  bool selecting = false;
  // Advance width for each byte value; an index taken from a char must go through uint8_t first.
  std::array<int, 256> widths{};
  int lineHeight = 1;
  std::vector<Line> lines;
};

StateTable<Edit>& Edits() {
  // Allocated once and not destroyed at exit, so the table can still be used during static
  // destruction.
  static auto* t = new StateTable<Edit>;
  return *t;
}

DWORD StyleOf(HWND hwnd) { return (DWORD)GetWindowLong(hwnd, GWL_STYLE); }
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }
int SelStart(const Edit* e) { return std::min(e->anchor, e->caret); }
int SelEnd(const Edit* e) { return std::max(e->anchor, e->caret); }

// Must run again whenever the font changes, followed by Layout, because wrapping depends on the
// widths. The height is kept at 1 or more since other methods divide by it.
void MeasureFont(Edit* e) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(e->font));
  for (int c = 0; c < 256; ++c) {
    char ch = (char)c;
    SIZE s{};
    GetTextExtentPoint(dc, &ch, 1, &s);
    e->widths[c] = s.cx;
  }
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  e->lineHeight = std::max(1, (int)tm.tmHeight);
  SelectObject(dc, old);
  DeleteDC(dc);
}

// Stops at the end of the text when count reaches past it, and gives 0 for a negative count.
int Width(const Edit* e, int from, int count) {
  int w = 0;
  for (int i = from; i < from + count && i < (int)e->text.size(); ++i) w += e->widths[(uint8_t)e->text[i]];
  return w;
}

RECT FormatRect(HWND hwnd) {
  RECT r = ClientRect(hwnd);
  // The right edge is never left of the left one, so a very narrow control has a text width of 0
  // rather than a negative one.
  return RECT{r.left + kMargin, r.top + (Multi(hwnd) ? 1 : 0), std::max(r.left + kMargin, r.right - kMargin), r.bottom};
}

// Lines of a multi-line edit; a single-line edit is one line.
void Layout(HWND hwnd, Edit* e) {
  e->lines.clear();
  const std::string& t = e->text;
  if (!Multi(hwnd)) {
    // A single-line edit does not look for breaks: a CR or LF set by the program stays an ordinary
    // character of the one line.
    e->lines.push_back(Line{0, (int)t.size(), 0});
    return;
  }
  RECT f = FormatRect(hwnd);
  int limit = f.right - f.left;
  // With no width at all wrapping is off, since otherwise each character would become a line of
  // its own.
  bool wrap = !(StyleOf(hwnd) & ES_AUTOHSCROLL) && limit > 0;
  int pos = 0, n = (int)t.size();
  for (;;) {
    int end = pos;
    while (end < n && t[end] != '\n' && !(t[end] == '\r' && end + 1 < n && t[end + 1] == '\n')) ++end;
    // A lone CR is an ordinary character. Text that ends in a break gets an empty last line:
    // "a\r\n" gives {0, 1, 2} and then {3, 0, 0}, where the caret can stand.
    int brk = end >= n ? 0 : (t[end] == '\r' ? 2 : 1);
    // Wrap the paragraph [pos, end) at the width: after the last blank that fits, or where a word
    // longer than the line has to be cut.
    int start = pos;
    // With characters 10 wide and a limit of 50, "one two three" becomes "one ", "two " and
    // "three". In the first turn "one t" fits, the last blank is at 3, and the cut falls at 4.
    while (wrap && start < end) {
      int w = 0, i = start, lastBlank = -1;
      while (i < end && w + e->widths[(uint8_t)t[i]] <= limit) {
        if (t[i] == ' ') lastBlank = i;
        w += e->widths[(uint8_t)t[i]];
        ++i;
      }
      if (i >= end) break;
      // The blank stays at the end of the line it closes. Taking at least one character, even one
      // wider than the limit, keeps the loop moving forward.
      int cut = lastBlank >= start ? lastBlank + 1 : std::max(i, start + 1);
      e->lines.push_back(Line{start, cut - start, 0});
      start = cut;
    }
    e->lines.push_back(Line{start, end - start, brk});
    if (brk == 0) break;
    pos = end + brk;
  }
}

int LineOf(const Edit* e, int index) {
  for (int i = (int)e->lines.size() - 1; i >= 0; --i)
    if (e->lines[i].start <= index) return i;
  return 0;
}

int VisibleLines(HWND hwnd, const Edit* e) {
  RECT f = FormatRect(hwnd);
  // Counts whole lines only, but at least one, so that paging moves even in a very low window.
  return std::max(1, (int)(f.bottom - f.top) / e->lineHeight);
}

// Where character `index` is drawn, in client coordinates (the top of its line).
POINT PosOf(HWND hwnd, const Edit* e, int index) {
  RECT f = FormatRect(hwnd);
  int line = LineOf(e, index);
  const Line& l = e->lines[line];
  // An index inside the line break is drawn at the end of the shown characters.
  int x = f.left - e->xOffset + Width(e, l.start, std::min(index, l.start + l.length) - l.start);
  int y;
  if (Multi(hwnd)) {
    // For a line scrolled out of view this is above or below the client area; callers get the
    // point unclamped.
    y = f.top + (line - e->firstLine) * e->lineHeight;
  } else {
    RECT c = ClientRect(hwnd);
    // A single line is centred vertically, but its top is not pushed above the client area.
    y = std::max(0, (int)(c.bottom - c.top - e->lineHeight) / 2);
  }
  return POINT{x, y};
}

// The character boundary nearest a client point.
int IndexAt(HWND hwnd, const Edit* e, POINT pt) {
  RECT f = FormatRect(hwnd);
  int line = 0;
  if (Multi(hwnd)) {
    // Rounding down rather than towards zero matters above the text: 5 pixels above it with a
    // height of 16 gives -1, so a drag upwards reaches the line before the first one shown.
    line = e->firstLine + (int)std::floor((double)(pt.y - f.top) / e->lineHeight);
    line = std::clamp(line, 0, (int)e->lines.size() - 1);
  }
  const Line& l = e->lines[line];
  int x = pt.x - f.left + e->xOffset;
  int w = 0;
  for (int i = 0; i < l.length; ++i) {
    int cw = e->widths[(uint8_t)e->text[l.start + i]];
    // The middle of a character decides: in one 10 wide, x = 4 gives the boundary before it and x
    // = 5 the one after.
    if (x < w + cw / 2) return l.start + i;
    w += cw;
  }
  return l.start + l.length;
}

void UpdateScrollBar(HWND hwnd, const Edit* e) {
  if (!Multi(hwnd) || !(StyleOf(hwnd) & WS_VSCROLL)) return;
  // The number of lines that do not fit: 12 lines with 5 visible give a range of 0 to 7.
  int extra = std::max(0, (int)e->lines.size() - VisibleLines(hwnd, e));
  // When everything fits, the range stays 0 to 1 and the bar is disabled instead of getting an
  // empty range.
  SetScrollRange(hwnd, SB_VERT, 0, std::max(1, extra), FALSE);
  SetScrollPos(hwnd, SB_VERT, e->firstLine, TRUE);
  EnableScrollBar(hwnd, SB_VERT, extra > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void PlaceCaret(HWND hwnd, const Edit* e) {
  // The caret is shared between windows, so an edit without the focus must not move it.
  if (!e->focus) return;
  POINT p = PosOf(hwnd, e, e->caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret can be seen; true when the view moved.
bool ScrollToCaret(HWND hwnd, Edit* e) {
  RECT f = FormatRect(hwnd);
  int width = f.right - f.left;
  bool moved = false;
  int line = LineOf(e, e->caret);
  if (Multi(hwnd)) {
    int visible = VisibleLines(hwnd, e);
    int first = e->firstLine;
    if (line < first) first = line;
    if (line >= first + visible) first = line - visible + 1;
    first = std::clamp(first, 0, std::max(0, (int)e->lines.size() - 1));
    if (first != e->firstLine) {
      e->firstLine = first;
      moved = true;
    }
  }
  if (Multi(hwnd) || (StyleOf(hwnd) & ES_AUTOHSCROLL)) {
    const Line& l = e->lines[line];
    int cx = Width(e, l.start, e->caret - l.start);
    int x = e->xOffset;
    // Jump by a third of the width, as the platform does, so typing does not scroll every key.
    if (cx < x) x = std::max(0, cx - width / 3);
    // With a width of 90 and no scrolling, a caret at 100 gives an offset of 40 and so appears at
    // 60, two thirds across. Going left past the edge puts it at one third instead, when there is
    // enough text before it.
    if (cx > x + width - kCaretWidth) x = cx - width + width / 3;
    if (x < 0) x = 0;
    if (x != e->xOffset) {
      e->xOffset = x;
      moved = true;
    }
  } else if (e->xOffset) {
    e->xOffset = 0;
    moved = true;
  }
  return moved;
}

// Leaves the colours and background mode as it found them, because the runs drawn next on the same
// DC rely on the colours the parent chose.
void DrawRun(HDC dc, const Edit* e, int from, int count, int x, int y, bool selected, bool enabled) {
  if (count <= 0) return;
  if (selected) {
    COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    int oldMode = SetBkMode(dc, OPAQUE);
    TextOut(dc, x, y, e->text.data() + from, count);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    return;
  }
  // For an enabled control the colour is only read, so that the restore at the end works for both
  // cases.
  COLORREF oldText = enabled ? GetTextColor(dc) : SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  TextOut(dc, x, y, e->text.data() + from, count);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
}

void PaintEdit(HWND hwnd, HDC dc) {
  Edit* e = Edits().Get(hwnd);
  if (!e || !dc) return;
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(e->font));
  RECT c = ClientRect(hwnd);
  HBRUSH brush = ControlColor(hwnd, dc, CTLCOLOR_EDIT);
  if (brush) FillRect(dc, &c, brush);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  bool showSel = e->focus || (StyleOf(hwnd) & ES_NOHIDESEL);
  // A hidden selection becomes the empty range 0 to 0, which makes the selected run of every line
  // empty below.
  int s = showSel ? SelStart(e) : 0, t = showSel ? SelEnd(e) : 0;
  RECT f = FormatRect(hwnd);
  int saved = SaveDC(dc);
  // Clips at the left and right text margins, so characters partly scrolled out do not spill into
  // them.
  IntersectClipRect(dc, f.left, c.top, f.right, c.bottom);
  int first = Multi(hwnd) ? e->firstLine : 0;
  // One line more than fits whole, for the part of a line at the bottom edge.
  int last = Multi(hwnd) ? std::min((int)e->lines.size(), first + VisibleLines(hwnd, e) + 1) : 1;
  for (int i = first; i < last; ++i) {
    const Line& l = e->lines[i];
    POINT p = PosOf(hwnd, e, l.start);
    // Clamping the selection to the line splits it into three runs, and empty ones draw nothing. A
    // line from 10 to 20 with a selection from 15 to 30 gives 10 to 15 plain, 15 to 20 selected
    // and nothing after.
    int a = std::clamp(s, l.start, l.start + l.length), b = std::clamp(t, l.start, l.start + l.length);
    DrawRun(dc, e, l.start, a - l.start, p.x, p.y, false, enabled);
    DrawRun(dc, e, a, b - a, p.x + Width(e, l.start, a - l.start), p.y, true, enabled);
    DrawRun(dc, e, b, l.start + l.length - b, p.x + Width(e, l.start, b - l.start), p.y, false, enabled);
  }
  RestoreDC(dc, saved);
  SelectObject(dc, oldFont);
}

// Paints at once instead of invalidating, so the new look is on the screen before the caller goes
// on. The caret is hidden meanwhile, as drawing under a visible one would leave traces of it.
void Redraw(HWND hwnd, Edit* e) {
  UpdateScrollBar(hwnd, e);
  if (IsWindowVisible(hwnd)) {
    HideCaret(hwnd);
    HDC dc = GetDC(hwnd);
    PaintEdit(hwnd, dc);
    ReleaseDC(hwnd, dc);
    ShowCaret(hwnd);
  }
  PlaceCaret(hwnd, e);
}

// The window manager keeps its own copy of the text, which WindowText reads; it has to follow each
// change made here.
void SyncWindowText(HWND hwnd, const Edit* e) {
  if (Window* w = Win(hwnd)) w->text = e->text;
}

// The text changed: EN_UPDATE, the new look, EN_CHANGE.
void Changed(HWND hwnd, Edit* e) {
  SyncWindowText(hwnd, e);
  // The lines must be rebuilt before scrolling, which looks up the caret's line in them.
  Layout(hwnd, e);
  ScrollToCaret(hwnd, e);
  NotifyParent(hwnd, EN_UPDATE);
  // The parent may have destroyed the control while handling EN_UPDATE. After EN_CHANGE the state
  // is not touched again, and callers must likewise not use their pointer once this returns.
  if (!(e = Edits().Get(hwnd))) return;
  Redraw(hwnd, e);
  NotifyParent(hwnd, EN_CHANGE);
}

// Must be called before the text is changed; it replaces the step saved earlier.
void SaveUndo(Edit* e) {
  e->undoText = e->text;
  e->undoAnchor = e->anchor;
  e->undoCaret = e->caret;
  e->canUndo = true;
}

std::string Cased(HWND hwnd, std::string s) {
  DWORD style = StyleOf(hwnd);
  for (char& c : s) {
    // Only ASCII letters change case, 32 being the distance between the two; bytes above 0x7F stay
    // as they are.
    if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = (char)(c - 32);
    if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = (char)(c + 32);
  }
  return s;
}

// Replaces the selection with `ins` (cut to the limit, and for a single-line edit without
// automatic scrolling to what fits the width). Returns true when the text changed.
bool ReplaceSel(HWND hwnd, Edit* e, std::string ins, bool typed) {
  ins = Cased(hwnd, std::move(ins));
  int s = SelStart(e), t = SelEnd(e);
  // The selected characters are about to go, so they count as room: a limit of 10 with 8
  // characters, 3 of them selected, leaves 5. The result is negative when the limit was lowered
  // below the present length, and then nothing can be inserted.
  int room = e->limit - ((int)e->text.size() - (t - s));
  bool cut = false;
  if ((int)ins.size() > std::max(0, room)) {
    ins.resize(std::max(0, room));
    cut = true;
  }
  if (!Multi(hwnd) && !(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
    RECT f = FormatRect(hwnd);
    int avail = f.right - f.left - kCaretWidth;
    // The width of the text that stays on both sides of the selection; the insertion is cut at the
    // first character that no longer fits beside it.
    int kept = Width(e, 0, s) + Width(e, t, (int)e->text.size() - t);
    size_t n = 0;
    for (int w = kept; n < ins.size() && w + e->widths[(uint8_t)ins[n]] <= avail; ++n) w += e->widths[(uint8_t)ins[n]];
    if (n < ins.size()) {
      ins.resize(n);
      cut = true;
    }
  }
  if (cut) {
    NotifyParent(hwnd, EN_MAXTEXT);
    // The parent's handler for EN_MAXTEXT may have destroyed the control.
    if (!(e = Edits().Get(hwnd))) return false;
  }
  // Returning before SaveUndo keeps the earlier undo step when nothing changes.
  if (ins.empty() && s == t) return false;
  // Characters typed in a row share the state saved before the first of them, so one undo after
  // typing "abc" removes all three.
  bool joins = typed && e->typing && s == t && e->canUndo;
  if (!joins) SaveUndo(e);
  // Typing over a selection is a step of its own: the flag stays false, and the next character
  // saves a new state.
  e->typing = typed && s == t;
  e->text.replace(s, t - s, ins);
  e->anchor = e->caret = s + (int)ins.size();
  e->modified = true;
  Changed(hwnd, e);
  return true;
}

// Out-of-range positions are clamped to the text. Ending the typing run here means that typing
// after a caret move starts a new undo step.
void SetSelection(HWND hwnd, Edit* e, int anchor, int caret, bool scroll = true) {
  int n = (int)e->text.size();
  e->anchor = std::clamp(anchor, 0, n);
  e->caret = std::clamp(caret, 0, n);
  e->typing = false;
  if (scroll) ScrollToCaret(hwnd, e);
  Redraw(hwnd, e);
}

void Copy(HWND hwnd, Edit* e) {
  int s = SelStart(e), t = SelEnd(e);
  // With nothing selected the clipboard keeps what it holds.
  if (s == t || !OpenClipboard(hwnd)) return;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(t - s + 1));
  if (char* p = h ? (char*)GlobalLock(h) : nullptr) {
    memcpy(p, e->text.data() + s, t - s);
    p[t - s] = 0;
    GlobalUnlock(h);
    // From here the clipboard owns the block, so it is not freed.
    SetClipboardData(CF_TEXT, h);
  }
  CloseClipboard();
}

void Paste(HWND hwnd, Edit* e) {
  if (!OpenClipboard(hwnd)) return;
  std::string s;
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    if (const char* p = (const char*)GlobalLock(h)) {
      // Copied while the clipboard is open; the length is bounded by the block size in case the
      // data has no terminating zero.
      s.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  // Closed before the text changes, since the notifications sent then run the parent's code, which
  // may want the clipboard itself.
  CloseClipboard();
  // A single-line edit takes the text up to the first break: "one\r\ntwo" pastes "one". Without a
  // break, substr gets npos and keeps everything.
  if (!Multi(hwnd)) s = s.substr(0, s.find_first_of("\r\n"));
  if (!s.empty()) ReplaceSel(hwnd, e, s, false);
}

void Clear(HWND hwnd, Edit* e) {
  if (SelStart(e) != SelEnd(e)) ReplaceSel(hwnd, e, "", false);
}

void Undo(HWND hwnd, Edit* e) {
  if (!e->canUndo) return;
  std::swap(e->text, e->undoText);
  std::swap(e->anchor, e->undoAnchor);
  std::swap(e->caret, e->undoCaret);
  int n = (int)e->text.size();
  e->anchor = std::clamp(e->anchor, 0, n);
  e->caret = std::clamp(e->caret, 0, n);
  // Typing after an undo must not join the step that was just swapped in.
  e->typing = false;
  e->modified = true;
  Changed(hwnd, e);
}

// Punctuation counts as part of a word; only blanks, tabs and line breaks separate words.
bool IsWordChar(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

// Passes the separators first and then the word, stopping at its first character: in "ab cd"
// followed by two blanks, the end (7) leads to 3.
int WordLeft(const Edit* e, int i) {
  while (i > 0 && !IsWordChar(e->text[i - 1])) --i;
  while (i > 0 && IsWordChar(e->text[i - 1])) --i;
  return i;
}

// Passes the rest of the word and then the separators, so it stops at the start of the next word:
// in "ab cd" it goes from 0 to 3.
int WordRight(const Edit* e, int i) {
  int n = (int)e->text.size();
  while (i < n && IsWordChar(e->text[i])) ++i;
  while (i < n && !IsWordChar(e->text[i])) ++i;
  return i;
}

// One step left or right, over a CR LF pair as one.
int StepLeft(const Edit* e, int i) {
  // Backspace uses this step too and Delete its counterpart, so a line break is removed whole and
  // no half of a pair is left behind.
  if (i >= 2 && e->text[i - 1] == '\n' && e->text[i - 2] == '\r') return i - 2;
  return std::max(0, i - 1);
}
int StepRight(const Edit* e, int i) {
  int n = (int)e->text.size();
  if (i + 1 < n && e->text[i] == '\r' && e->text[i + 1] == '\n') return i + 2;
  return std::min(n, i + 1);
}

// The index on another line at the caret's x.
int OnLine(HWND hwnd, const Edit* e, int line) {
  // Going up from the first line or down from the last stays on that line, and a page move past
  // the end stops there.
  line = std::clamp(line, 0, (int)e->lines.size() - 1);
  POINT p = PosOf(hwnd, e, e->caret);
  POINT q{p.x, FormatRect(hwnd).top + (line - e->firstLine) * e->lineHeight};
  const Line& l = e->lines[line];
  // The x comes from the caret's present place; no column is remembered, so after passing a short
  // line the caret goes on from the end of that line.
  int x = q.x - FormatRect(hwnd).left + e->xOffset, w = 0;
  for (int i = 0; i < l.length; ++i) {
    int cw = e->widths[(uint8_t)e->text[l.start + i]];
    if (x < w + cw / 2) return l.start + i;
    w += cw;
  }
  return l.start + l.length;
}

void KeyDown(HWND hwnd, Edit* e, int vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool multi = Multi(hwnd);
  int caret = e->caret;
  int line = LineOf(e, caret);
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key drops a selection by going to its edge rather than moving one
      // step from the caret.
      caret = ctrl ? WordLeft(e, caret) : (!shift && SelStart(e) != SelEnd(e)) ? SelStart(e) : StepLeft(e, caret);
      break;
    case VK_RIGHT:
      caret = ctrl ? WordRight(e, caret) : (!shift && SelStart(e) != SelEnd(e)) ? SelEnd(e) : StepRight(e, caret);
      break;
    case VK_UP:
      caret = multi ? OnLine(hwnd, e, line - 1) : StepLeft(e, caret);
      break;
    case VK_DOWN:
      caret = multi ? OnLine(hwnd, e, line + 1) : StepRight(e, caret);
      break;
    case VK_PRIOR:
      if (!multi) return;
      caret = OnLine(hwnd, e, line - VisibleLines(hwnd, e));
      break;
    case VK_NEXT:
      if (!multi) return;
      caret = OnLine(hwnd, e, line + VisibleLines(hwnd, e));
      break;
    case VK_HOME:
      caret = (ctrl || !multi) ? 0 : e->lines[line].start;
      break;
    case VK_END:
      caret = (ctrl || !multi) ? (int)e->text.size() : e->lines[line].start + e->lines[line].length;
      break;
    case VK_DELETE:
      if (ReadOnly(hwnd)) return;
      if (shift) {
        SendMessage(hwnd, WM_CUT, 0, 0);
      } else if (SelStart(e) != SelEnd(e)) {
        ReplaceSel(hwnd, e, "", false);
      } else if (caret < (int)e->text.size()) {
        // The character after the caret is made the selection, so the deletion goes through
        // ReplaceSel with its undo and notifications.
        e->anchor = StepRight(e, caret);
        ReplaceSel(hwnd, e, "", false);
      }
      // ReplaceSel has already placed the caret; the local value is out of date and must not reach
      // SetSelection.
      return;
    case VK_INSERT:
      if (shift)
        SendMessage(hwnd, WM_PASTE, 0, 0);
      else if (ctrl)
        SendMessage(hwnd, WM_COPY, 0, 0);
      return;
    default:
      return;
  }
  // With Shift the anchor stays and the selection grows or shrinks; otherwise both ends meet at
  // the new position.
  SetSelection(hwnd, e, shift ? e->anchor : caret, caret);
}

void Char(HWND hwnd, Edit* e, unsigned ch) {
  switch (ch) {
    case 0x03:  // Ctrl+C
      SendMessage(hwnd, WM_COPY, 0, 0);
      return;
    case 0x16:  // Ctrl+V
      SendMessage(hwnd, WM_PASTE, 0, 0);
      return;
    case 0x18:  // Ctrl+X
      SendMessage(hwnd, WM_CUT, 0, 0);
      return;
    case 0x1A:  // Ctrl+Z
      SendMessage(hwnd, WM_UNDO, 0, 0);
      return;
    default:
      break;
  }
  // Comes after the control keys so that Ctrl+C still works in a read-only edit; cut, paste and
  // undo test the style in their own messages.
  if (ReadOnly(hwnd)) return;
  if (ch == VK_BACK) {
    if (SelStart(e) == SelEnd(e)) {
      if (e->caret == 0) return;
      e->anchor = StepLeft(e, e->caret);
    }
    // Not counted as typing, so each Backspace is its own undo step and ends the run before it.
    ReplaceSel(hwnd, e, "", false);
    return;
  }
  if (ch == '\r') {
    if (Multi(hwnd)) ReplaceSel(hwnd, e, "\r\n", true);
    return;
  }
  if (ch == '\t' && Multi(hwnd)) {
    ReplaceSel(hwnd, e, "\t", true);
    return;
  }
  // Bytes from 0x80 to 0xFF pass. A line feed ends here too; only Return makes a line break.
  if (ch < 0x20 || ch == 0x7F || ch > 0xFF) return;  // control characters insert nothing
  ReplaceSel(hwnd, e, std::string(1, (char)ch), true);
}

// Text set by the program is taken whole: the limit, the case styles and the width are not
// applied. It cannot be undone, and a null pointer means empty text.
void SetText(HWND hwnd, Edit* e, LPCSTR text) {
  e->text = text ? text : "";
  e->anchor = e->caret = 0;
  e->xOffset = 0;
  e->firstLine = 0;
  e->canUndo = false;
  e->typing = false;
  e->modified = false;
  Changed(hwnd, e);
}

int LineScroll(HWND hwnd, Edit* e, int lines, int chars) {
  if (!Multi(hwnd)) return FALSE;
  // The last line may be scrolled up to the top of the view, further than ScrollToCaret would
  // need.
  int maxFirst = std::max(0, (int)e->lines.size() - 1);
  e->firstLine = std::clamp(e->firstLine + lines, 0, maxFirst);
  // Horizontal steps are measured in widths of the letter x. The caret itself stays where it is in
  // the text and may end up outside the view.
  e->xOffset = std::max(0, e->xOffset + chars * e->widths[(uint8_t)'x']);
  Redraw(hwnd, e);
  return TRUE;
}

void OnVScroll(HWND hwnd, Edit* e, int code, int pos) {
  int visible = VisibleLines(hwnd, e);
  switch (code) {
    case SB_LINEUP:
      LineScroll(hwnd, e, -1, 0);
      break;
    case SB_LINEDOWN:
      LineScroll(hwnd, e, 1, 0);
      break;
    case SB_PAGEUP:
      LineScroll(hwnd, e, -visible, 0);
      break;
    case SB_PAGEDOWN:
      LineScroll(hwnd, e, visible, 0);
      break;
    case SB_TOP:
      LineScroll(hwnd, e, -e->firstLine, 0);
      break;
    case SB_BOTTOM:
      // Adding the full line count overshoots on purpose; LineScroll clamps it to the last line.
      LineScroll(hwnd, e, (int)e->lines.size(), 0);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      LineScroll(hwnd, e, pos - e->firstLine, 0);
      break;
    default:
      break;
  }
}

LRESULT DlgCode(HWND hwnd, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  auto* m = (const MSG*)lParam;
  // The message is present only when the question concerns a particular key. All keys are claimed
  // just for Return, so the dialog keeps its handling of the others.
  if (Multi(hwnd) && (StyleOf(hwnd) & ES_WANTRETURN) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
    code |= DLGC_WANTALLKEYS;
  return code;
}

int LineLength(HWND hwnd, Edit* e, int index) {
  if (!Multi(hwnd)) return (int)e->text.size();
  if (index < 0) {
    // The characters of the selection's lines that are not selected.
    const Line& a = e->lines[LineOf(e, SelStart(e))];
    const Line& b = e->lines[LineOf(e, SelEnd(e))];
    return (SelStart(e) - a.start) + (b.start + b.length - SelEnd(e));
  }
  return e->lines[LineOf(e, std::min(index, (int)e->text.size()))].length;
}

}  // namespace

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state must exist before the lookup below. Its one empty line keeps line lookups valid for
  // messages that arrive before WM_CREATE; the message itself then goes on to DefWindowProc.
  if (msg == WM_NCCREATE) {
    Edit* e = Edits().Create(hwnd);
    MeasureFont(e);
    e->lines.push_back(Line{});
  }
  Edit* e = Edits().Get(hwnd);
  if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The pointer is dead from here on, and later messages for this handle take the default path
      // above.
      Edits().Erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
      auto* cs = (CREATESTRUCT*)lParam;
      // The name may be a resource number instead of a pointer, and then it must not be read as
      // text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
      SyncWindowText(hwnd, e);
      Layout(hwnd, e);
      UpdateScrollBar(hwnd, e);
      return 0;
    }
    case WM_SIZE:
      Layout(hwnd, e);
      // A wider window can have fewer wrapped lines, so the first line shown may now lie past the
      // end.
      e->firstLine = std::min(e->firstLine, std::max(0, (int)e->lines.size() - 1));
      ScrollToCaret(hwnd, e);
      UpdateScrollBar(hwnd, e);
      PlaceCaret(hwnd, e);
      return 0;
    case WM_GETDLGCODE:
      return DlgCode(hwnd, lParam);
    case WM_PAINT: {
      PaintScope ps(hwnd, e->font, wParam);
      PaintEdit(hwnd, ps.dc());
      return 0;
    }
    case WM_ENABLE:
      Redraw(hwnd, e);
      return 0;
    case WM_SETFONT:
      e->font = (HFONT)wParam;
      MeasureFont(e);
      Layout(hwnd, e);
      if (e->focus) {
        // The caret is as high as a line, so a new font needs a new caret.
        CreateCaret(hwnd, nullptr, kCaretWidth, e->lineHeight);
        ShowCaret(hwnd);
      }
      ScrollToCaret(hwnd, e);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      PlaceCaret(hwnd, e);
      return 0;
    case WM_GETFONT:
      return (LRESULT)e->font;
    case WM_SETTEXT:
      SetText(hwnd, e, (LPCSTR)lParam);
      return TRUE;
    case WM_GETTEXT: {
      if (!wParam || !lParam) return 0;
      // The size given includes the terminating zero: a buffer of 5 receives at most 4 characters.
      size_t n = std::min(e->text.size(), (size_t)wParam - 1);
      memcpy((char*)lParam, e->text.data(), n);
      ((char*)lParam)[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)e->text.size();
    case WM_SETFOCUS:
      // Set before PlaceCaret, which does nothing while the flag is false.
      e->focus = true;
      CreateCaret(hwnd, nullptr, kCaretWidth, e->lineHeight);
      PlaceCaret(hwnd, e);
      ShowCaret(hwnd);
      Redraw(hwnd, e);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Cleared before the redraw, which then hides the selection unless ES_NOHIDESEL is set.
      e->focus = false;
      e->selecting = false;
      DestroyCaret();
      Redraw(hwnd, e);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!e->focus) SetFocus(hwnd);
      // Taking the focus runs the parent's handlers, which may destroy the control or move the
      // focus elsewhere.
      if (!(e = Edits().Get(hwnd)) || GetFocus() != hwnd) return 0;
      int at = IndexAt(hwnd, e, PointOf(lParam));
      if (msg == WM_LBUTTONDBLCLK) {
        int a = at, b = at;
        while (a > 0 && IsWordChar(e->text[a - 1])) --a;
        while (b < (int)e->text.size() && IsWordChar(e->text[b])) ++b;
        SetSelection(hwnd, e, a, b);
        return 0;
      }
      SetSelection(hwnd, e, (wParam & MK_SHIFT) ? e->anchor : at, at);
      e->selecting = true;
      // The capture keeps the moves and the release coming here when the drag leaves the window.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->selecting && GetCapture() == hwnd) {
        int at = IndexAt(hwnd, e, PointOf(lParam));
        // Redraws only when the caret reaches another character, not for every pixel moved.
        if (at != e->caret) SetSelection(hwnd, e, e->anchor, at);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->selecting) {
        e->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, e, (int)wParam);
      return 0;
    case WM_CHAR:
      Char(hwnd, e, (unsigned)(wParam & 0xFF));
      return 0;
    case WM_VSCROLL:
      OnVScroll(hwnd, e, (int)wParam, (int16_t)LOWORD(lParam));
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(hwnd)) Clear(hwnd, e);
      return 0;
    case WM_CUT:
      if (!ReadOnly(hwnd)) {
        Copy(hwnd, e);
        // Emptying the clipboard can send messages to other windows, so the state is looked up
        // again before the text is removed.
        if ((e = Edits().Get(hwnd))) Clear(hwnd, e);
      }
      return 0;
    case WM_COPY:
      Copy(hwnd, e);
      return 0;
    case WM_PASTE:
      if (!ReadOnly(hwnd)) Paste(hwnd, e);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (ReadOnly(hwnd) || !e->canUndo) return FALSE;
      Undo(hwnd, e);
      return TRUE;
    case EM_CANUNDO:
      return e->canUndo;
    case EM_EMPTYUNDOBUFFER:
      e->canUndo = false;
      e->typing = false;
      return 0;
    case EM_GETSEL:
      // Each end has 16 bits in the result, so larger offsets are capped instead of wrapping
      // round.
      return MAKELRESULT(std::min(SelStart(e), 0xFFFF), std::min(SelEnd(e), 0xFFFF));
    case EM_SETSEL: {
      int s = (int16_t)LOWORD(lParam), t = (int16_t)HIWORD(lParam);
      int n = (int)e->text.size();
      // A start of -1 drops the selection at the caret, and an end of -1 means the end of the
      // text, so (0, -1) selects everything. A nonzero wParam suppresses the scrolling.
      if (s == -1) {
        SetSelection(hwnd, e, e->caret, e->caret, !wParam);
        return TRUE;
      }
      if (t == -1) t = n;
      SetSelection(hwnd, e, s, t, !wParam);
      return TRUE;
    }
    case EM_REPLACESEL:
      ReplaceSel(hwnd, e, lParam ? (LPCSTR)lParam : "", false);
      return 0;
    case EM_LIMITTEXT:
      // Applies to later insertions only; text already longer than the limit is kept.
      e->limit = wParam ? (int)std::min<WPARAM>(wParam, kMaxLimit) : kMaxLimit;
      return 0;
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      LONG style = GetWindowLong(hwnd, GWL_STYLE);
      // The style bit is the only record of the read-only mode, and ReadOnly reads it afresh each
      // time.
      SetWindowLong(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      Redraw(hwnd, e);
      return TRUE;
    }
    case EM_GETLINECOUNT:
      return Multi(hwnd) ? (LRESULT)e->lines.size() : 1;
    case EM_LINEINDEX: {
      if (!Multi(hwnd)) return 0;
      int line = (int)(int16_t)LOWORD(wParam);
      // A line of -1 asks for the line with the caret; a line past the end gives -1.
      if (line < 0) line = LineOf(e, e->caret);
      return line < (int)e->lines.size() ? e->lines[line].start : -1;
    }
    case EM_LINEFROMCHAR: {
      if (!Multi(hwnd)) return 0;
      int index = (int)(int16_t)LOWORD(wParam);
      return LineOf(e, index < 0 ? SelStart(e) : std::min(index, (int)e->text.size()));
    }
    case EM_LINELENGTH:
      return LineLength(hwnd, e, (int)(int16_t)LOWORD(wParam));
    case EM_GETLINE: {
      if (!lParam) return 0;
      WORD size;
      // The caller passes the buffer size in its first two bytes, so it has to be read before the
      // text overwrites them. No terminating zero is added; the caller relies on the returned
      // count.
      memcpy(&size, (const void*)lParam, sizeof size);
      int line = Multi(hwnd) ? (int)wParam : 0;
      if (line < 0 || line >= (int)e->lines.size()) return 0;
      int n = std::min((int)size, e->lines[line].length);
      memcpy((char*)lParam, e->text.data() + e->lines[line].start, n);
      return n;
    }
    case EM_GETFIRSTVISIBLELINE:
      return Multi(hwnd) ? e->firstLine : 0;
    case EM_LINESCROLL:
      return LineScroll(hwnd, e, (int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam));
    case EM_SCROLL:
      if (!Multi(hwnd)) return 0;
      OnVScroll(hwnd, e, (int)wParam, 0);
      return TRUE;
    case EM_GETRECT:
      if (lParam) *(RECT*)lParam = FormatRect(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kv::user::controls
