// CObject and its run-time classes: type tests, and creation by class record or by class name.
#pragma once

#include "platform/kernel/windef.h"
#include "platform/mfc/debug.h"

class CObject;
class CArchive;
class CDumpContext;

// The record of one class: its name, size, base and, for dynamically creatable classes, the
// function that makes a new object. The records of every loaded module are listed by name.
struct AFX_CLASS CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;

  // A new object of this class; NULL when the class cannot be created or memory runs out.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // The record of the class with that name among the loaded modules' classes, or NULL.
  static CRuntimeClass* FromName(LPCSTR lpszClassName);
  // A new object of the named class; NULL when no such creatable class is loaded.
  static CObject* CreateObject(LPCSTR lpszClassName);
};

// Lists a class record while its module is loaded.
class AFX_CLASS AFX_CLASSINIT {
 public:
  explicit AFX_CLASSINIT(CRuntimeClass* pClass);
  ~AFX_CLASSINIT();
  AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
  AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

 private:
  CRuntimeClass* m_pClass;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                   \
 public:                                                              \
  static CRuntimeClass class##class_name;                             \
  static CRuntimeClass* GetThisClass() { return &class##class_name; } \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)                               \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), (schema), \
                                                 (pfnNew), RUNTIME_CLASS(base_class_name)};                   \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }                    \
  static const AFX_CLASSINIT afxInit##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// The root of the class library's classes. Objects are not copied through CObject; a class that
// is a value type declares its own copy operations.
class AFX_CLASS CObject {
 public:
  static CRuntimeClass classCObject;
  // The class's own record (RUNTIME_CLASS for templates, which cannot paste names).
  static CRuntimeClass* GetThisClass() { return &classCObject; }

  // Virtual operations, in slot order.
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& dc) const;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

 protected:
  CObject() = default;
};
