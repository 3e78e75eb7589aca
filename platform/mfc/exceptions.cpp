/*
 * Throws the class library's exceptions as pointers: new heap objects, or one static object when
 * memory has run out. Whoever catches one calls Delete, which looks at m_bAutoDelete to tell the
 * two apart. For files, ThrowErrno stores both the cause chosen by ErrnoToException and the raw
 * errno value.
 */
#include "platform/mfc/exceptions.h"

#include <cerrno>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

void CException::Delete() {
  // The object may be gone after this, so a caller must not touch the pointer again.
  if (m_bAutoDelete) delete this;
}

void AfxThrowMemoryException() {
  // Shared and never freed: throwing it must not need memory.
  static CMemoryException shared(FALSE);
  throw &shared;
}

void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowUserException() { throw new CUserException; }

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

int CFileException::ErrnoToException(int nErrno) {
  // Several errno values share a cause, so m_lOsError is needed to tell them apart: EROFS and
  // EEXIST both give accessDenied. Unlisted values such as EINVAL become generic.
  switch (nErrno) {
    case 0:
      return none;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EXDEV:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case EBUSY:
      return removeCurrentDir;
    case ESPIPE:
    case EOVERFLOW:
      return badSeek;
    case EIO:
      return hardIO;
    case ETXTBSY:
      return sharingViolation;
    case ENOLCK:
    case EDEADLK:
      return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    default:
      return generic;
  }
}

void CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName) {
  AfxThrowFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}
