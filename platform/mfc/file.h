// CFile: unbuffered binary files over POSIX descriptors. Failures throw CFileException, except
// Open, which reports through its CFileException argument, and GetStatus, which returns FALSE.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/kernel/windef.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/object.h"
#include "platform/mfc/str.h"

struct AFX_CLASS CFileStatus {
  time_t m_ctime = 0;  // status change
  time_t m_mtime = 0;  // last write
  time_t m_atime = 0;  // last access
  int64_t m_size = 0;  // bytes; 64 bits, so that large files report their true size
  BYTE m_attribute = 0;
  CString m_szFullName;  // absolute path
};

class AFX_CLASS CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  // Sharing modes are accepted and not enforced: POSIX files have no mandatory sharing.
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
  };
  enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10 };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  enum { hFileNull = -1 };

  CFile();
  // Attaches an open descriptor, which the object does not close when it is destroyed.
  explicit CFile(int hFile);
  // Opens the file; throws CFileException when it cannot.
  CFile(LPCSTR lpszFileName, UINT nOpenFlags);
  ~CFile() override;

  // Opens the file; on failure returns FALSE and fills *pError when it is given. Descriptors are
  // never inherited by child processes, and directories do not open.
  virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  // Reads up to nCount bytes; fewer only at the end of the file. Returns the bytes read.
  virtual UINT Read(void* lpBuf, UINT nCount);
  // Writes all nCount bytes.
  virtual void Write(const void* lpBuf, UINT nCount);
  // Moves the position; returns the new one. Positions beyond 32 bits fail with badSeek.
  virtual LONG Seek(LONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd();
  virtual DWORD GetPosition() const;
  virtual DWORD GetLength() const;  // a length beyond 32 bits fails with badSeek
  virtual void Close();
  // Closes the file, ignoring every error.
  virtual void Abort();
  BOOL GetStatus(CFileStatus& rStatus) const;

  // Renames a file; fails when the new name exists.
  static void Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
  static void Remove(LPCSTR lpszFileName);
  static BOOL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);

  int m_hFile;
  BOOL m_bCloseOnDelete;
  CString m_strFileName;
};
