/*
 * Implements binary file access directly on POSIX descriptors, with no buffer between the caller
 * and the system calls. Open stores the descriptor and name that the other members use, and sets
 * m_bCloseOnDelete so that the destructor closes what the object opened itself. Interrupted opens,
 * reads and writes are retried, and errno values become CFileException causes. Sizes and positions
 * are 64 bits inside and are checked before being narrowed to DWORD or LONG.
 */
#include "platform/mfc/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// The largest DWORD, 4294967295, used by GetPosition and GetLength. Seek has the lower limit
// 0x7FFFFFFF because it returns a signed LONG.
constexpr int64_t kMaxLength = 0xFFFFFFFF;

int openFlags(UINT nOpenFlags) {
  int flags = O_CLOEXEC;
  // The low two bits hold the access mode, and 3 is not a mode. For example, modeCreate |
  // modeWrite is 0x1001, whose low bits are 1, giving O_WRONLY with O_CREAT and O_TRUNC.
  switch (nOpenFlags & 3) {
    case CFile::modeRead:
      flags |= O_RDONLY;
      break;
    case CFile::modeWrite:
      flags |= O_WRONLY;
      break;
    case CFile::modeReadWrite:
      flags |= O_RDWR;
      break;
    default:
      return -1;
  }
  if (nOpenFlags & CFile::modeCreate) {
    flags |= O_CREAT;
    if (!(nOpenFlags & CFile::modeNoTruncate)) flags |= O_TRUNC;
  }
  return flags;
}

CString fullName(LPCSTR path) {
  // realpath allocates its result with malloc, hence the free deleter. It fails when the path does
  // not exist; then the path is made absolute without resolving links, or returned as given if
  // that fails too.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
  if (real) return CString(real.get());
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? CString(path) : CString(absolute.c_str());
}

void fillStatus(const struct stat& st, CFileStatus& rStatus) {
  rStatus.m_ctime = st.st_ctime;
  rStatus.m_mtime = st.st_mtime;
  rStatus.m_atime = st.st_atime;
  rStatus.m_size = st.st_size;
  rStatus.m_attribute = CFile::normal;
  if (S_ISDIR(st.st_mode)) rStatus.m_attribute |= CFile::directory;
  // Read-only means that nobody has write permission: mode 0444 sets the bit, 0644 does not. It
  // says nothing about whether this process may write.
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) rStatus.m_attribute |= CFile::readOnly;
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(int hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile() {
  CFileException error;
  // A throw here still runs the destructor, since the delegated constructor has finished; it finds
  // hFileNull and closes nothing.
  if (!Open(lpszFileName, nOpenFlags, &error)) AfxThrowFileException(error.m_cause, error.m_lOsError, lpszFileName);
}

CFile::~CFile() {
  // Abort rather than Close, because Close can throw and a destructor must not.
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  auto fail = [&](int err) {
    if (pError) {
      pError->m_cause = CFileException::ErrnoToException(err);
      pError->m_lOsError = err;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  };
  // An object that is already open keeps its file; Close must come before another Open.
  if (m_hFile != hFileNull) return fail(EBUSY);
  int flags = openFlags(nOpenFlags);
  if (!lpszFileName || !*lpszFileName) return fail(ENOENT);
  if (flags < 0) return fail(EINVAL);
  int fd;
  do {
    fd = ::open(lpszFileName, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  struct stat st;
  // A directory can be opened for reading, so the type has to be checked on the descriptor. The
  // error is saved before close, which could change errno.
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err) {
    ::close(fd);
    return fail(err);
  }
  // The members are set only once nothing can fail, so a failed Open leaves the object closed.
  m_hFile = fd;
  m_bCloseOnDelete = TRUE;
  m_strFileName = lpszFileName;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  auto* p = static_cast<char*>(lpBuf);
  UINT done = 0;
  // One read may return less than asked, so only 0 counts as the end. With nCount 100 and 60 bytes
  // left, the loop gets 60, then 0, and returns 60.
  while (done < nCount) {
    ssize_t n = ::read(m_hFile, p + done, nCount - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) CFileException::ThrowErrno(errno, m_strFileName);
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  const auto* p = static_cast<const char*>(lpBuf);
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::write(m_hFile, p + done, nCount - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) CFileException::ThrowErrno(errno, m_strFileName);
    // Without this, a write that makes no progress would repeat forever.
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    done += static_cast<UINT>(n);
  }
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
  int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
  if (whence < 0) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  off_t pos = ::lseek(m_hFile, lOff, whence);
  if (pos < 0) {
    // A target before the start of the file, such as Seek(-10, begin), gives EINVAL, which
    // ErrnoToException would report as generic.
    if (errno == EINVAL) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    CFileException::ThrowErrno(errno, m_strFileName);
  }
  if (pos > 0x7FFFFFFF) AfxThrowFileException(CFileException::badSeek, EOVERFLOW, m_strFileName);
  return static_cast<LONG>(pos);
}

DWORD CFile::SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }

DWORD CFile::GetPosition() const {
  // Moving by 0 from the current position reads the offset without changing it.
  off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
  if (pos < 0) CFileException::ThrowErrno(errno, m_strFileName);
  if (pos > kMaxLength) AfxThrowFileException(CFileException::badSeek, EOVERFLOW, m_strFileName);
  return static_cast<DWORD>(pos);
}

DWORD CFile::GetLength() const {
  struct stat st;
  if (fstat(m_hFile, &st) != 0) CFileException::ThrowErrno(errno, m_strFileName);
  if (st.st_size > kMaxLength) AfxThrowFileException(CFileException::badSeek, EOVERFLOW, m_strFileName);
  return static_cast<DWORD>(st.st_size);
}

void CFile::Close() {
  int fd = m_hFile;
  // Cleared before closing, so that a throw below leaves the object closed and the destructor
  // cannot close a number the system may have reused. EINTR is ignored because Linux has already
  // released the descriptor. A second Close does nothing.
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (fd != hFileNull && ::close(fd) != 0 && errno != EINTR) CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) ::close(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  struct stat st;
  if (fstat(m_hFile, &st) != 0) return FALSE;
  fillStatus(st, rStatus);
  // An attached descriptor has no stored name, so its full name stays empty.
  rStatus.m_szFullName = m_strFileName.IsEmpty() ? CString() : fullName(m_strFileName);
  return TRUE;
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  if (!lpszOldName || !lpszNewName) AfxThrowFileException(CFileException::fileNotFound, ENOENT, lpszOldName);
  // RENAME_NOREPLACE makes the existence check and the rename one step. EINVAL or ENOSYS means the
  // flag is not supported, which leads to the separate check below.
  if (renameat2(AT_FDCWD, lpszOldName, AT_FDCWD, lpszNewName, RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) CFileException::ThrowErrno(errno, lpszOldName);
  // The file system cannot refuse to replace; check first.
  struct stat st;
  // lstat does not follow links, so a dangling link also counts as an existing name.
  if (lstat(lpszNewName, &st) == 0) CFileException::ThrowErrno(EEXIST, lpszOldName);
  if (std::rename(lpszOldName, lpszNewName) != 0) CFileException::ThrowErrno(errno, lpszOldName);
}

void CFile::Remove(LPCSTR lpszFileName) {
  // For a null name unlink is not called and errno means nothing, so ENOENT is used.
  if (!lpszFileName || ::unlink(lpszFileName) != 0)
    CFileException::ThrowErrno(lpszFileName ? errno : ENOENT, lpszFileName);
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  struct stat st;
  if (!lpszFileName || ::stat(lpszFileName, &st) != 0) return FALSE;
  fillStatus(st, rStatus);
  rStatus.m_szFullName = fullName(lpszFileName);
  return TRUE;
}
