// The class library's exceptions and its TRY/CATCH macros, over C++ exceptions.
//
// Exceptions are thrown as pointers to heap objects (THROW, AfxThrow...). A CATCH block owns the
// exception it caught and deletes it when the block ends; THROW_LAST() passes it on instead.
// Code that catches with plain C++ catch (CException* e) calls e->Delete() itself.
#pragma once

#include "platform/kernel/windef.h"
#include "platform/mfc/object.h"
#include "platform/mfc/str.h"

class AFX_CLASS CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  // Frees the exception unless it is a shared one (the memory exception).
  void Delete();

 protected:
  BOOL m_bAutoDelete;
};

class AFX_CLASS CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  CMemoryException() = default;
  explicit CMemoryException(BOOL bAutoDelete) : CException(bAutoDelete) {}
};

class AFX_CLASS CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

  // The cause that an errno value stands for.
  static int ErrnoToException(int nErrno);
  // Throws the file exception for an errno value.
  [[noreturn]] static void ThrowErrno(int nErrno, LPCSTR lpszFileName = nullptr);
  [[noreturn]] static void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr) {
    ThrowErrno(static_cast<int>(lOsError), lpszFileName);
  }

  int m_cause;
  LONG m_lOsError;  // the errno value, -1 when none
  CString m_strFileName;
};

// A required resource (a window, a GDI object, a resource of the module) could not be had.
class AFX_CLASS CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  CResourceException() = default;
};

// An operation the object does not support.
class AFX_CLASS CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  CNotSupportedException() = default;
};

// An operation the user stopped, or a failure the user has already been told about (a value that
// did not validate): whoever catches it shows nothing more.
class AFX_CLASS CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
 public:
  CUserException() = default;
};

[[noreturn]] AFX_CLASS void AfxThrowMemoryException();
[[noreturn]] AFX_CLASS void AfxThrowResourceException();
[[noreturn]] AFX_CLASS void AfxThrowNotSupportedException();
[[noreturn]] AFX_CLASS void AfxThrowUserException();
[[noreturn]] AFX_CLASS void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);

namespace kv::mfc {

// Deletes the exception of a CATCH block when the block ends, unless THROW_LAST passed it on.
class CatchScope {
 public:
  explicit CatchScope(CException* e) : e_(e) {}
  ~CatchScope() {
    if (e_) e_->Delete();
  }
  void Keep() { e_ = nullptr; }
  CatchScope(const CatchScope&) = delete;
  CatchScope& operator=(const CatchScope&) = delete;

 private:
  CException* e_;
};

}  // namespace kv::mfc

#define TRY try {
#define CATCH(class_name, e)                \
  }                                         \
  catch (class_name * e) {                  \
    ::kv::mfc::CatchScope afxCatchScope(e); \
    (void)e;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL }

#define THROW(e) throw(e)
#define THROW_LAST()      \
  do {                    \
    afxCatchScope.Keep(); \
    throw;                \
  } while (0)
