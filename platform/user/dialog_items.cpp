// The dialog item calls: text, numbers, buttons, messages by id.
#include <cstdio>
#include <string>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"

// Finds a control by its id and works on it through its window text or a button message, so no
// value is stored here. Numbers travel as decimal text in the 16-bit range, and GetDlgItemInt
// reads back what SetDlgItemInt wrote under the same fSigned. The reading calls give 0 for a
// missing item.
void SetDlgItemText(HWND dlg, int id, LPCSTR text) { SetWindowText(GetDlgItem(dlg, id), text); }

int GetDlgItemText(HWND dlg, int id, LPSTR buf, int cbMax) {
  HWND item = GetDlgItem(dlg, id);
  if (!buf || cbMax <= 0) return 0;
  // Emptied first, so a missing item still leaves a terminated string.
  buf[0] = 0;
  return item ? GetWindowText(item, buf, cbMax) : 0;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL fSigned) {
  char text[16];
  // Only the low 16 bits count: 65535 is written as -1 when signed.
  if (fSigned)
    snprintf(text, sizeof text, "%d", (int)(int16_t)value);
  else
    snprintf(text, sizeof text, "%u", (unsigned)(uint16_t)value);
  SetDlgItemText(dlg, id, text);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL fSigned) {
  // Set early so that each failing return below reports FALSE.
  if (translated) *translated = FALSE;
  HWND item = GetDlgItem(dlg, id);
  if (!item) return 0;
  int n = GetWindowTextLength(item);
  std::string text((size_t)n + 1, '\0');
  GetWindowText(item, text.data(), n + 1);
  text.resize(n);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (fSigned && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  size_t digits = 0;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    // Checked per digit, so a long run of digits cannot overflow value.
    if (value > 65535) return 0;  // out of range: not a number
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (digits == 0 || i != text.size()) return 0;
  if (negative) value = -value;
  // The signed limits wait for the sign: 32768 fails, -32768 passes.
  if (fSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
  if (translated) *translated = TRUE;
  return fSigned ? (UINT)(int)value : (UINT)value;
}

void CheckDlgButton(HWND dlg, int id, UINT check) { SendMessage(GetDlgItem(dlg, id), BM_SETCHECK, check, 0); }

// A check id outside first..last clears the whole range.
void CheckRadioButton(HWND dlg, int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    if (HWND b = GetDlgItem(dlg, id)) SendMessage(b, BM_SETCHECK, id == check ? 1 : 0, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND b = GetDlgItem(dlg, id);
  return b ? (UINT)SendMessage(b, BM_GETCHECK, 0, 0) : 0;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dlg, id);
  return item ? SendMessage(item, msg, wParam, lParam) : 0;
}
