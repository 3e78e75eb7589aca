// Dialog data exchange and validation.
#include "platform/mfc/ddx.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/mfc/exceptions.h"
#include "platform/mfc/state.h"
#include "platform/mfc/texts.h"
#include "platform/mfc/winapp.h"

// Moves values between dialog controls and variables in the direction given by m_bSaveAndValidate:
// true reads and checks the controls, false fills them. A DDX function first finds its control
// through PrepareCtrl or PrepareEditCtrl, which record it in the exchange object. The DDV checks
// and Fail use that record, so a check has to follow directly after the transfer of its value. Bad
// input shows a message, returns the focus to the recorded control and throws, which ends the
// exchange with earlier variables already updated.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWndCtrl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
  // Covers both a missing dialog and an unknown control ID. It throws before the record changes,
  // so the previous control stays noted.
  if (!hWndCtrl) AfxThrowNotSupportedException();
  m_hWndLastControl = hWndCtrl;
  // Cleared for each control, so that a list or button after an edit is not treated as an edit by
  // Fail or DDV_MaxChars.
  m_bEditLastControl = FALSE;
  return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND hWndCtrl = PrepareCtrl(nIDC);
  // Must follow PrepareCtrl, which resets the flag.
  m_bEditLastControl = TRUE;
  return hWndCtrl;
}

// Does not return: the exception is thrown in both directions, and the focus moves just when
// reading from a control that still exists.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
    ::SetFocus(m_hWndLastControl);
    // Selects the text so that typing replaces the bad entry. The range is packed into one value,
    // with start 0 in the low word and end 0xFFFF in the high word.
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
  AfxThrowUserException();
}

namespace {

std::string TextOf(HWND hWnd) {
  int n = ::GetWindowTextLength(hWnd);
  // One extra place holds the terminator: for "abc", n is 3, the buffer has 4 characters, and the
  // resize below leaves 3.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetWindowText(hWnd, s.data(), n + 1);
  // Keeps just what was copied, dropping the terminator and unused space; a negative result gives
  // an empty string.
  s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return s;
}

// Writes only a change, so that the control neither flickers nor notifies for nothing.
void SetText(HWND hWnd, const std::string& text) {
  if (TextOf(hWnd) != text) ::SetWindowText(hWnd, text.c_str());
}

// Line breaks do not count as blanks, so a number followed by one is refused by the parsers.
bool Blank(char c) { return c == ' ' || c == '\t'; }

// The text without its surrounding blanks.
std::string_view Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return std::string_view(s).substr(b, e - b);
}

// A decimal integer: an optional sign and digits, blanks around; false otherwise or out of range.
template <class T>
bool ParseInteger(const std::string& text, T& out) {
  std::string_view t = Trimmed(text);
  // from_chars does not accept a leading plus, so it is removed first.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  // Refuses a minus before parsing; otherwise "-0" would become 0 and pass the range test for an
  // unsigned type.
  if (t[0] == '-' && !std::numeric_limits<T>::is_signed) return false;
  long long v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Parsing must reach the end of the text: "12a" stops at the letter and fails. Digits too many
  // for long long fail through ec.
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  // Compares in long long before narrowing, so for a short 40000 is refused and not wrapped. The
  // output stays untouched on failure.
  if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
      v > static_cast<long long>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}

// A finite decimal number: digits with an optional point and exponent.
bool ParseReal(const std::string& text, double& out) {
  std::string_view t = Trimmed(text);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  // Limits the characters because from_chars would otherwise take words such as "inf" and "nan".
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // Rejects leftovers as in "1.2.3", a lone sign, and values outside the range of double such as
  // "1e999".
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The message comes first, so the focus that Fail sets is not lost to the message box.
[[noreturn]] void FailWith(CDataExchange* pDX, LPCSTR prompt) {
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}

template <class T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, LPCSTR prompt) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    T v{};
    // FailWith throws, so the variable keeps its old value when the text is bad.
    if (!ParseInteger(TextOf(hWndCtrl), v)) FailWith(pDX, prompt);
    value = v;
  } else {
    SetText(hWndCtrl, std::to_string(value));
  }
}

std::string RealText(double value, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, value);
  return buf;
}

template <class T>
void RangeFail(CDataExchange* pDX, T minVal, T maxVal) {
  // The temporary strings live until the end of this statement, long enough for FormatArgs to read
  // them.
  CString prompt =
      kv::mfc::FormatArgs(kv::mfc::text::kIntRange, std::to_string(minVal).c_str(), std::to_string(maxVal).c_str());
  FailWith(pDX, prompt);
}

template <class T>
void MinMaxInteger(CDataExchange* pDX, T value, T minVal, T maxVal) {
  if (!pDX->m_bSaveAndValidate) return;  // values going in are the program's own
  // Both limits are allowed values: with 1 to 10, 10 passes and 11 fails.
  if (value < minVal || value > maxVal) RangeFail(pDX, minVal, maxVal);
}

// The digits affect just the limits shown in the message; the comparison uses the full values.
void MinMaxReal(CDataExchange* pDX, double value, double minVal, double maxVal, int digits) {
  if (!pDX->m_bSaveAndValidate) return;
  if (value < minVal || value > maxVal) {
    CString prompt = kv::mfc::FormatArgs(kv::mfc::text::kRealRange, RealText(minVal, digits).c_str(),
                                         RealText(maxVal, digits).c_str());
    FailWith(pDX, prompt);
  }
}

}  // namespace

// -- text ------------------------------------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    int v = 0;
    // Parsed as int and then limited, so 256 and -1 reach the byte message instead of being cut to
    // 0 and 255.
    if (!ParseInteger(TextOf(hWndCtrl), v) || v < 0 || v > 255) FailWith(pDX, kv::mfc::text::kParseByte);
    value = static_cast<BYTE>(v);
  } else {
    SetText(hWndCtrl, std::to_string(value));
  }
}

// The integer overloads differ in the range implied by their type and in the message; UINT also
// refuses a minus sign.
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextInteger(pDX, nIDC, value, kv::mfc::text::kParseInt); }
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextInteger(pDX, nIDC, value, kv::mfc::text::kParseInt); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextInteger(pDX, nIDC, value, kv::mfc::text::kParseUInt); }

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    // Checked before the conversion because a double beyond the float range has no defined float
    // value; 1e39 is refused here.
    if (!ParseReal(TextOf(hWndCtrl), v) || std::fabs(v) > FLT_MAX) FailWith(pDX, kv::mfc::text::kParseReal);
    value = static_cast<float>(v);
  } else {
    // FLT_DIG is 6, so 0.1f appears as 0.1 and not with the digits of its binary error.
    SetText(hWndCtrl, RealText(value, FLT_DIG));
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseReal(TextOf(hWndCtrl), v)) FailWith(pDX, kv::mfc::text::kParseReal);
    value = v;
  } else {
    // 15 digits keep the text tidy but can lose the last bits: 0.30000000000000004 is shown as 0.3
    // and reads back as 0.3.
    SetText(hWndCtrl, RealText(value, DBL_DIG));
  }
}

// Text is taken as it stands, without trimming or checks; a length limit needs DDV_MaxChars after
// this.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = TextOf(hWndCtrl).c_str();
  else
    SetText(hWndCtrl, static_cast<LPCSTR>(value));
}

// -- buttons ------------------------------------------------------------------------------------------------------

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0));
  } else {
    // The parameter is a reference, so this also corrects the caller's variable.
    if (value < 0 || value > 2) value = 0;  // not a check state
    ::SendMessage(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

// The ID must name the first button of the group. The value is the position of the checked button
// among the radio buttons, or -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  do {
    // Other controls inside the group are passed over without using up an index: with radio,
    // label, checked radio, the value is 1.
    if (::SendMessage(hWndCtrl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0) != 0) value = index;
      } else {
        ::SendMessage(hWndCtrl, BM_SETCHECK, index == value, 0);
      }
      ++index;
    }
    // Steps before testing, because the first button normally carries WS_GROUP itself. The next
    // control with that style starts another group and ends the walk.
    hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
  } while (hWndCtrl && !(::GetWindowLong(hWndCtrl, GWL_STYLE) & WS_GROUP));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // Makes repeated exchanges harmless: once the object has a window, it is not subclassed again.
  if (rControl.m_hWnd) return;
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(hWndCtrl)) AfxThrowNotSupportedException();
}

// -- list and combo boxes ------------------------------------------------------------------------------------------

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessage(hWndCtrl, LB_GETCURSEL, 0, 0));
  else
    ::SendMessage(hWndCtrl, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// When filling, the search covers the whole list and matches the start of an item, so "Red" can
// select "Red wine".
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    int index = static_cast<int>(::SendMessage(hWndCtrl, LB_GETCURSEL, 0, 0));
    if (index < 0) {
      value.Empty();
      return;
    }
    int n = static_cast<int>(::SendMessage(hWndCtrl, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    // Room for the terminator that LB_GETTEXT writes; a length error is treated as 0, so the size
    // does not become negative.
    std::string s(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\0');
    int got = static_cast<int>(
        ::SendMessage(hWndCtrl, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data())));
    value = CString(s.data(), got < 0 ? 0 : got);
  } else {
    ::SendMessage(hWndCtrl, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                  reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessage(hWndCtrl, CB_GETCURSEL, 0, 0));
  else
    ::SendMessage(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  // The type is a number in the low bits, not a set of flags: CBS_DROPDOWNLIST is 3, which
  // includes the bits of CBS_SIMPLE and CBS_DROPDOWN. Hence the comparison for equality.
  bool dropList = (::GetWindowLong(hWndCtrl, GWL_STYLE) & 0x0F) == CBS_DROPDOWNLIST;
  if (pDX->m_bSaveAndValidate) {
    if (!dropList) {
      value = TextOf(hWndCtrl).c_str();
      return;
    }
    // A drop-down list has no edit: its text is the selected item's.
    int index = static_cast<int>(::SendMessage(hWndCtrl, CB_GETCURSEL, 0, 0));
    if (index < 0) {
      value.Empty();
      return;
    }
    int n = static_cast<int>(::SendMessage(hWndCtrl, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
    std::string s(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\0');
    int got = static_cast<int>(
        ::SendMessage(hWndCtrl, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data())));
    value = CString(s.data(), got < 0 ? 0 : got);
  } else {
    LRESULT found = ::SendMessage(hWndCtrl, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
    // Text that matches no item can still be shown where there is an edit part. A drop-down list
    // has none, so its selection is left to the search.
    if (found == CB_ERR && !dropList) SetText(hWndCtrl, static_cast<LPCSTR>(value));
  }
}

// SB_CTL says that the window is itself a scroll bar. The bar's range should be set before
// filling, since the position is kept within it.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = ::GetScrollPos(hWndCtrl, SB_CTL);
  else
    ::SetScrollPos(hWndCtrl, SB_CTL, value, TRUE);
}

// -- validation ------------------------------------------------------------------------------------------------------

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  // Naming int makes the comparison and the message work with plain numbers instead of bytes.
  MinMaxInteger<int>(pDX, value, minVal, maxVal);
}
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { MinMaxInteger(pDX, value, minVal, maxVal); }
void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal);
}
// The unsigned type is kept throughout, so values above 2147483647 compare and print correctly.
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal);
}
// Widening to double is exact, so a value equal to a float limit still passes.
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, FLT_DIG);
}
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, DBL_DIG);
}

void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
  if (!pDX->m_bSaveAndValidate) {
    // The limit goes to the control recorded by the preceding transfer, and just if that was
    // prepared as an edit.
    if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
      ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    return;
  }
  // Checked again on reading because the edit's limit restrains typing, not text set by the
  // program. A length equal to nChars passes.
  if (value.GetLength() > nChars) {
    CString prompt = kv::mfc::FormatArgs(kv::mfc::text::kMaxChars, std::to_string(nChars).c_str(), nullptr);
    FailWith(pDX, prompt);
  }
}
