/*
 * Serves the multimedia file calls straight from POSIX descriptors. mmioOpen checks its arguments,
 * opens the file and hands a record of it to a handle table shared by the whole process; the
 * handle it returns is the table's number for that record. Reading, writing and seeking find the
 * record again by that number and work at the descriptor's own position, which they share.
 * mmioClose takes the record out of the table, after which the handle no longer finds it.
 */
#include "platform/mmsystem/mmio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/kernel/handle_table.h"

namespace {

constexpr DWORD kAccessMask = 0x3;
constexpr DWORD kUnsupported = MMIO_PARSE | MMIO_DELETE | MMIO_EXIST | MMIO_GETTEMP;

// The destructor covers records dropped without mmioClose, such as one the table could not take in
// mmioOpen.
struct MmioFile {
  int fd = -1;
  DWORD access = MMIO_READ;
  ~MmioFile() {
    if (fd >= 0) ::close(fd);
  }
};

kv::HandleTable<MmioFile>& files() {
  static auto* table = new kv::HandleTable<MmioFile>;  // lives until exit
  return *table;
}

MmioFile* find(HMMIO h) { return files().Get(HandleToWord(h)); }

UINT openError(int err) {
  switch (err) {
    case ENOENT:
      return MMIOERR_FILENOTFOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
      return MMIOERR_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return MMIOERR_ACCESSDENIED;
    case EMFILE:
    case ENFILE:
      return MMIOERR_TOOMANYOPENFILES;
    case ENOMEM:
      return MMIOERR_OUTOFMEMORY;
    default:
      return MMIOERR_CANNOTOPEN;
  }
}

HMMIO fail(LPMMIOINFO info, UINT code) {
  if (info) info->wErrorRet = code;
  return nullptr;
}

}  // namespace

HMMIO mmioOpen(LPCSTR szFilename, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags) {
  DWORD access = dwOpenFlags & kAccessMask;
  // Access is a two-bit number, not a set of flags: WRITE and READWRITE together give 3, which
  // names no mode and is refused.
  if (!szFilename || !*szFilename || access == kAccessMask || (dwOpenFlags & kUnsupported))
    return fail(lpmmioinfo, MMSYSERR_INVALPARAM);
  if (lpmmioinfo && (lpmmioinfo->pIOProc || lpmmioinfo->fccIOProc || lpmmioinfo->pchBuffer))
    return fail(lpmmioinfo, MMSYSERR_INVALPARAM);
  int mode = access == MMIO_WRITE ? O_WRONLY : access == MMIO_READWRITE ? O_RDWR : O_RDONLY;
  if (dwOpenFlags & MMIO_CREATE) {
    if (access == MMIO_READ) mode = O_RDWR;  // a file created for reading is still created
    mode |= O_CREAT | O_TRUNC;
  }
  int fd = ::open(szFilename, mode | O_CLOEXEC, 0666);
  if (fd < 0) return fail(lpmmioinfo, openError(errno));
  auto file = std::make_unique<MmioFile>();
  file->fd = fd;
  // The requested access is kept, not the descriptor's mode: a file created with MMIO_READ is open
  // as O_RDWR, yet mmioWrite still refuses it.
  file->access = access;
  uint32_t h = files().Insert(std::move(file));
  if (!h) return fail(lpmmioinfo, MMIOERR_TOOMANYOPENFILES);
  HMMIO hmmio = WordToHandle<HMMIO>(h);
  if (lpmmioinfo) {
    lpmmioinfo->wErrorRet = 0;
    lpmmioinfo->dwFlags = dwOpenFlags;
    lpmmioinfo->hmmio = hmmio;
  }
  return hmmio;
}

LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch) {
  MmioFile* f = find(hmmio);
  if (!f || cch < 0 || (cch > 0 && !pch) || f->access == MMIO_WRITE) return -1;
  LONG done = 0;
  // One read may return fewer bytes than asked, so the loop goes on until cch bytes are in or the
  // file ends. A signal that interrupts the call only repeats it.
  while (done < cch) {
    ssize_t n = ::read(f->fd, pch + done, static_cast<size_t>(cch - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<LONG>(n);
  }
  return done;
}

LONG mmioWrite(HMMIO hmmio, const char* pch, LONG cch) {
  MmioFile* f = find(hmmio);
  if (!f || cch < 0 || (cch > 0 && !pch) || f->access == MMIO_READ) return -1;
  // A write may not carry the file past 2 GB, where positions no longer fit a LONG.
  off_t at = ::lseek(f->fd, 0, SEEK_CUR);
  // Checked before the first byte goes out: at position 2147483000, 647 bytes still fit and 648
  // are refused with nothing written.
  if (at < 0 || at + static_cast<off_t>(cch) > INT32_MAX) return -1;
  LONG done = 0;
  while (done < cch) {
    ssize_t n = ::write(f->fd, pch + done, static_cast<size_t>(cch - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return -1;
    done += static_cast<LONG>(n);
  }
  return done;
}

LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin) {
  MmioFile* f = find(hmmio);
  if (!f) return -1;
  off_t base;
  switch (iOrigin) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = ::lseek(f->fd, 0, SEEK_CUR);
      break;
    case SEEK_END: {
      struct stat st;
      // fstat gives the size without moving the position, so a target refused below changes
      // nothing. In a 100-byte file, offset -10 leads to 90 and -101 is refused.
      base = ::fstat(f->fd, &st) == 0 ? st.st_size : -1;
      break;
    }
    default:
      return -1;
  }
  if (base < 0) return -1;
  off_t target = base + static_cast<off_t>(lOffset);
  if (target < 0 || target > INT32_MAX) return -1;  // the position stays where it was
  off_t at = ::lseek(f->fd, target, SEEK_SET);
  return at < 0 ? -1 : static_cast<LONG>(at);
}

MMRESULT mmioClose(HMMIO hmmio, UINT wFlags) {
  std::unique_ptr<MmioFile> f = files().Remove(HandleToWord(hmmio));
  if (!f) return MMSYSERR_INVALHANDLE;
  int fd = f->fd;
  // Clearing the field keeps the destructor from closing the descriptor a second time; the close
  // below is explicit so that its result can be returned.
  f->fd = -1;
  return ::close(fd) == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}
