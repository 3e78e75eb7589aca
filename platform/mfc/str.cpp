/*
 * Implements the text operations of CString on its one member, the std::string m_s. Positions and
 * counts are int on the outside and size_t inside, so they are checked or clamped before the cast,
 * and a failed search comes back as -1. Mid does the cutting for Left and Right, and Format hands
 * its arguments to FormatV. GetBuffer lends out the storage of m_s itself, so ReleaseBuffer has to
 * follow and set the length again.
 */
#include "platform/mfc/str.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/format.h"
#include "platform/mfc/internal.h"

namespace {

LPCSTR orEmpty(LPCSTR psz) { return psz ? psz : ""; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

CString::CString(LPCSTR psz) : m_s(orEmpty(psz)) {}

CString::CString(LPCSTR pch, int nLength) {
  // strnlen stops at the first zero or after nLength characters, so pch needs no terminator:
  // "ab\0cd" with 5 gives "ab".
  if (pch && nLength > 0) m_s.assign(pch, strnlen(pch, static_cast<size_t>(nLength)));
}

CString::CString(char ch, int nRepeat) : m_s(static_cast<size_t>(std::max(nRepeat, 0)), ch) {}

char CString::GetAt(int nIndex) const {
  // The terminator's index is refused too: for "abc" the valid indexes are 0 to 2.
  if (nIndex < 0 || nIndex >= GetLength()) AFX_FATAL("CString index out of range");
  return m_s[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch) {
  if (nIndex < 0 || nIndex >= GetLength()) AFX_FATAL("CString index out of range");
  m_s[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator=(LPCSTR psz) {
  m_s = orEmpty(psz);
  return *this;
}

CString& CString::operator=(char ch) {
  m_s.assign(1, ch);
  return *this;
}

CString& CString::operator+=(const CString& s) {
  m_s += s.m_s;
  return *this;
}

CString& CString::operator+=(LPCSTR psz) {
  m_s += orEmpty(psz);
  return *this;
}

CString& CString::operator+=(char ch) {
  m_s += ch;
  return *this;
}

int CString::Compare(LPCSTR psz) const { return std::strcmp(m_s.c_str(), orEmpty(psz)); }

int CString::CompareNoCase(LPCSTR psz) const {
  const auto* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
  const auto* b = reinterpret_cast<const unsigned char*>(orEmpty(psz));
  for (;; ++a, ++b) {
    int ca = static_cast<unsigned char>(lower(static_cast<char>(*a)));
    int cb = static_cast<unsigned char>(lower(static_cast<char>(*b)));
    // The bytes are unsigned, so those above 127 sort after ASCII. A zero in both strings ends the
    // loop; a shorter string meets its zero first and sorts lower: "ab" against "ABC" gives 0 -
    // 99.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
  int length = GetLength();
  // nFirst is clamped first because the limit for nCount depends on it: Mid(4, 10) on "abcdef"
  // leaves a count of 2 and gives "ef".
  nFirst = std::clamp(nFirst, 0, length);
  nCount = std::clamp(nCount, 0, length - nFirst);
  CString s;
  s.m_s = m_s.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount));
  return s;
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  nCount = std::clamp(nCount, 0, GetLength());
  return Mid(GetLength() - nCount, nCount);
}

int CString::Find(char ch) const {
  size_t i = m_s.find(ch);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::Find(LPCSTR pszSub) const {
  if (!pszSub) return -1;
  size_t i = m_s.find(pszSub);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::ReverseFind(char ch) const {
  size_t i = m_s.rfind(ch);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

void CString::MakeUpper() { std::transform(m_s.begin(), m_s.end(), m_s.begin(), upper); }
void CString::MakeLower() { std::transform(m_s.begin(), m_s.end(), m_s.begin(), lower); }

void CString::TrimLeft() { m_s.erase(m_s.begin(), std::find_if_not(m_s.begin(), m_s.end(), space)); }

// base() is the position just after the last character that is not white space; if there is none
// it is begin(), and the whole string goes.
void CString::TrimRight() { m_s.erase(std::find_if_not(m_s.rbegin(), m_s.rend(), space).base(), m_s.end()); }

LPSTR CString::GetBuffer(int nMinBufLength) {
  size_t n = static_cast<size_t>(std::max(nMinBufLength, 0));
  // Only grows, keeping the text and filling the rest with zeros. Until ReleaseBuffer, GetLength
  // counts that filling too.
  if (n > m_s.size()) kv::mfc::Allocating([&] { m_s.resize(n, '\0'); });
  return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  size_t n = nNewLength < 0 ? strnlen(m_s.data(), m_s.size()) : std::min(static_cast<size_t>(nNewLength), m_s.size());
  m_s.resize(n);
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  GetBuffer(nNewLength);
  m_s.resize(static_cast<size_t>(std::max(nNewLength, 0)));
  return m_s.data();
}

void CString::Format(LPCSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void CString::FormatV(LPCSTR lpszFormat, va_list args) {
  va_list measure;
  // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
  // writing pass.
  va_copy(measure, args);
  int n = kvvsnprintf(nullptr, 0, lpszFormat, measure);
  va_end(measure);
  std::string text;
  kv::mfc::Allocating([&] { text.resize(static_cast<size_t>(n)); });
  // The result is built apart from m_s, so an argument may point into this very string.
  kvvsnprintf(text.data(), text.size() + 1, lpszFormat, args);
  m_s = std::move(text);
}

namespace {

template <class A, class B>
CString concat(const A& a, const B& b) {
  CString s(a);
  s += b;
  return s;
}

}  // namespace

CString operator+(const CString& a, const CString& b) { return concat(a, b); }
CString operator+(const CString& a, LPCSTR b) { return concat(a, b); }
CString operator+(LPCSTR a, const CString& b) { return concat(a, b); }
CString operator+(const CString& a, char b) { return concat(a, b); }
CString operator+(char a, const CString& b) { return concat(a, b); }
