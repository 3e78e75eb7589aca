// CString: the class library's string of 8-bit characters, over std::string.
//
// A NULL LPCSTR counts as the empty string everywhere. Case conversion, trimming and the
// case-insensitive comparison work on ASCII. Comparisons are those of strcmp.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/kernel/windef.h"
#include "platform/mfc/debug.h"

class AFX_CLASS CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCSTR psz);               // NOLINT: converts like the class library's
  CString(LPCSTR pch, int nLength);  // at most nLength characters, up to a terminating zero
  explicit CString(char ch, int nRepeat = 1);
  ~CString() = default;

  int GetLength() const { return static_cast<int>(m_s.size()); }
  BOOL IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }

  // The character at nIndex, 0 <= nIndex < GetLength().
  char GetAt(int nIndex) const;
  char operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, char ch);
  operator LPCSTR() const { return m_s.c_str(); }  // NOLINT

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCSTR psz);
  CString& operator=(char ch);
  CString& operator+=(const CString& s);
  CString& operator+=(LPCSTR psz);
  CString& operator+=(char ch);

  int Compare(LPCSTR psz) const;        // <0, 0 or >0
  int CompareNoCase(LPCSTR psz) const;  // the same, ASCII letters compared without case

  // Substrings; arguments outside the string are clamped to it.
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;

  // Index of the first (last) occurrence, -1 when there is none.
  int Find(char ch) const;
  int Find(LPCSTR pszSub) const;
  int ReverseFind(char ch) const;

  void MakeUpper();
  void MakeLower();
  void TrimLeft();   // drops leading white space
  void TrimRight();  // drops trailing white space

  // Direct access to the characters: room for at least nMinBufLength characters and a
  // terminating zero. ReleaseBuffer ends the access and sets the length: to the terminating
  // zero's position for -1, else to nNewLength. The other members must not be used in between.
  LPSTR GetBuffer(int nMinBufLength);
  void ReleaseBuffer(int nNewLength = -1);
  LPSTR GetBufferSetLength(int nNewLength);

  // Replaces the string with string nID of the current module's string table (AfxGetResourceHandle);
  // FALSE (and an empty string) when there is none.
  BOOL LoadString(UINT nID);

  // Replaces the string with formatted text: wsprintf's conversions, without its length limit.
  void Format(LPCSTR lpszFormat, ...);
  void FormatV(LPCSTR lpszFormat, va_list args);

 private:
  std::string m_s;
};

AFX_CLASS CString operator+(const CString& a, const CString& b);
AFX_CLASS CString operator+(const CString& a, LPCSTR b);
AFX_CLASS CString operator+(LPCSTR a, const CString& b);
AFX_CLASS CString operator+(const CString& a, char b);
AFX_CLASS CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }
