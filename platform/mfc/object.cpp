/*
 * Keeps the run-time class records: type tests follow a record's base links, and objects are
 * created from a record or by class name. An AFX_CLASSINIT adds its record to one shared list when
 * constructed and removes it when destroyed, so a lookup by name finds only classes whose
 * AFX_CLASSINIT is alive. The mutex guards that list; type tests and creation from a record do not
 * touch it.
 */
#include "platform/mfc/object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/mfc/exceptions.h"

namespace {

// The class records of the loaded modules, in the order they were listed.
struct ClassList {
  std::mutex mutex;
  std::vector<CRuntimeClass*> classes;
};

// Made on the first call, so the static AFX_CLASSINIT objects of different source files may be
// constructed in whatever order.
ClassList& classList() {
  static ClassList* list = new ClassList;  // lives until exit; modules unlist their classes late
  return *list;
}

}  // namespace

void AfxFatal(LPCSTR what, LPCSTR file, int line) {
  std::fprintf(stderr, "%s:%d: %s\n", file, line, what);
  std::abort();
}

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT afxInitCObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }
CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

CObject* CRuntimeClass::CreateObject() const {
  if (!m_pfnCreateObject) return nullptr;
  try {
    return m_pfnCreateObject();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (CMemoryException* e) {
    // Arrives by pointer, so it is released here; exceptions of other types pass on to the caller.
    e->Delete();
    return nullptr;
  }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  if (!pBaseClass) return FALSE;
  // Starts at the class itself, so a class counts as derived from itself; records are compared by
  // address, not by name.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
    if (c == pBaseClass) return TRUE;
  }
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  ClassList& list = classList();
  std::lock_guard<std::mutex> lock(list.mutex);
  // Of two classes with one name, the one listed first is found.
  for (CRuntimeClass* c : list.classes) {
    if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0) return c;
  }
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  const CRuntimeClass* c = FromName(lpszClassName);
  return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pClass) : m_pClass(pClass) {
  ClassList& list = classList();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.classes.push_back(pClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
  ClassList& list = classList();
  std::lock_guard<std::mutex> lock(list.mutex);
  auto it = std::find(list.classes.begin(), list.classes.end(), m_pClass);
  if (it != list.classes.end()) list.classes.erase(it);
}
