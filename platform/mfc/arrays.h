// The class library's arrays: CObArray, CPtrArray, CWordArray, CDWordArray, CStringArray.
//
// Arrays hold values (pointers for CObArray and CPtrArray, which own nothing). An index outside
// the array stops the program (AfxFatal); growth that runs out of memory throws CMemoryException.
#pragma once

#include <utility>
#include <vector>

#include "platform/kernel/windef.h"
#include "platform/mfc/internal.h"
#include "platform/mfc/object.h"
#include "platform/mfc/str.h"

namespace kv::mfc {

template <class TYPE, class ARG_TYPE>
class ArrayOf : public CObject {
 public:
  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  // Elements added by growing are zero (empty strings).
  void SetSize(int nNewSize, int nGrowBy = -1) {
    if (nNewSize < 0) AFX_FATAL("array size below zero");
    Allocating([&] { m_data.resize(static_cast<size_t>(nNewSize)); });
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  TYPE GetAt(int nIndex) const { return m_data[Checked(nIndex)]; }
  void SetAt(int nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
  TYPE& ElementAt(int nIndex) { return m_data[Checked(nIndex)]; }
  TYPE operator[](int nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }

  // Sets the element, growing the array to reach it.
  void SetAtGrow(int nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) AFX_FATAL("array index below zero");
    TYPE value(newElement);  // newElement may live in this array
    if (nIndex >= GetSize()) SetSize(nIndex + 1);
    m_data[static_cast<size_t>(nIndex)] = std::move(value);
  }
  // Appends; returns the new element's index.
  int Add(ARG_TYPE newElement) {
    Allocating([&] { m_data.push_back(newElement); });
    return GetUpperBound();
  }
  // Inserts nCount copies before nIndex; an index at or past the end grows the array up to it.
  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
    if (nIndex < 0 || nCount < 0) AFX_FATAL("array insert out of range");
    TYPE value(newElement);  // newElement may live in this array
    if (nIndex > GetSize()) SetSize(nIndex);
    Allocating([&] { m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value); });
  }
  void InsertAt(int nStartIndex, const ArrayOf* pNewArray) {
    if (nStartIndex < 0 || !pNewArray) AFX_FATAL("array insert out of range");
    std::vector<TYPE> copy(pNewArray->m_data);  // the source may be this array
    if (nStartIndex > GetSize()) SetSize(nStartIndex);
    Allocating([&] { m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end()); });
  }
  void RemoveAt(int nIndex, int nCount = 1) {
    if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex) AFX_FATAL("array remove out of range");
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
  }

 protected:
  ArrayOf() = default;

 private:
  size_t Checked(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetSize()) AFX_FATAL("array index out of range");
    return static_cast<size_t>(nIndex);
  }

  std::vector<TYPE> m_data;
};

}  // namespace kv::mfc

class AFX_CLASS CObArray : public kv::mfc::ArrayOf<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObArray)
 public:
  CObArray() = default;
};

class AFX_CLASS CPtrArray : public kv::mfc::ArrayOf<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
 public:
  CPtrArray() = default;
};

class AFX_CLASS CWordArray : public kv::mfc::ArrayOf<WORD, WORD> {
  DECLARE_DYNAMIC(CWordArray)
 public:
  CWordArray() = default;
};

class AFX_CLASS CDWordArray : public kv::mfc::ArrayOf<DWORD, DWORD> {
  DECLARE_DYNAMIC(CDWordArray)
 public:
  CDWordArray() = default;
};

class AFX_CLASS CStringArray : public kv::mfc::ArrayOf<CString, const CString&> {
  DECLARE_DYNAMIC(CStringArray)
 public:
  CStringArray() = default;
};
