/*
 * Stores a video as one file per frame behind the AVIFile interfaces, so that AVIFile code can
 * open and save numbered files. ScopedFrameFileHandler registers a class factory and ties a file
 * extension to its class id; the factory makes FrameFile objects, each of which is both the file
 * and its single video stream. Open either scans the folder for frames to read or only takes over
 * the naming for writing. When writing, CreateStream and SetFormat come before Write, because each
 * frame file starts with the current format. WriteFrameFiles and ReadFrameFile use the same naming
 * and layout without COM.
 */
#include "tests/engine/saving/frame_files.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/avifile/avifile.h"
#include "platform/com/compobj.h"
#include "platform/com/guid.h"
#include "platform/com/registry.h"
#include "platform/kernel/file.h"

namespace savetest {
namespace {

// The constructor of ScopedFrameFileHandler uses this id twice, for the class object and for the
// registry value, and the two must agree for the extension to lead to the factory.
constexpr CLSID kFrameFiles = {0x5a4e1c20, 0x7b31, 0x4d0e, {0x9a, 0x61, 0x2f, 0x80, 0x33, 0xc4, 0x5e, 0x17}};
// A frame file holds no frame rate, so reading reports this fixed one.
constexpr LONG kRate = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The naming rule: the folder and base, the width of the number and the extension of a name.
struct Pattern {
  std::string prefix;  // folder and base
  int digits = 0;
  std::string ext;
  long number = 0;  // the number the name carries

  // Counts trailing digits back from the end of the base name, nine at most, so that the number
  // fits a long of 32 bits. "SHOT12.BMP" gives prefix "SHOT", digits 2, number 12 and ext ".BMP".
  explicit Pattern(const std::string& path) {
    kv::PathParts parts = kv::SplitPath(path);
    ext = parts.ext;
    size_t keep = parts.fname.size();
    while (keep > 0 && parts.fname.size() - keep < 9 && IsDigit(parts.fname[keep - 1])) keep--;
    digits = static_cast<int>(parts.fname.size() - keep);
    if (digits) number = std::stol(parts.fname.substr(keep));
    prefix = parts.dir + parts.fname.substr(0, keep);
  }
  // Pads the number with zeros to the field width but never cuts it: with digits 3, 7 becomes
  // "007" and 1000 stays "1000". Without digits the name is the same for any n.
  std::string Name(long n) const {
    if (digits == 0) return prefix + ext;
    char buf[32];
    snprintf(buf, sizeof buf, "%0*ld", digits, n);
    return prefix + buf + ext;
  }
};

// A file that cannot be opened gives an empty vector, which SplitFrameFile then rejects as too
// short.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One frame file: the format's size (4 bytes), the format, the bits.
bool SplitFrameFile(const std::vector<uint8_t>& all, std::vector<uint8_t>* format, std::vector<uint8_t>* bits) {
  if (all.size() < 4) return false;
  uint32_t size = 0;
  std::memcpy(&size, all.data(), 4);
  // Subtracting on this side cannot wrap, since at least 4 bytes are known to be there, whereas
  // adding 4 to a huge size read from the file could.
  if (size > all.size() - 4) return false;
  if (format) format->assign(all.begin() + 4, all.begin() + 4 + size);
  if (bits) bits->assign(all.begin() + 4 + size, all.end());
  return true;
}

// Writes the layout SplitFrameFile takes apart, replacing what the file held. The size goes out in
// the machine's own byte order, as it is read back.
bool WriteFrame(const std::string& path, const std::vector<uint8_t>& format, const void* bits, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  auto size = static_cast<uint32_t>(format.size());
  out.write(reinterpret_cast<const char*>(&size), 4);
  out.write(reinterpret_cast<const char*>(format.data()), static_cast<std::streamsize>(format.size()));
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(n));
  return static_cast<bool>(out);
}

std::vector<uint8_t> Header(int width, int height) {
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = width;
  bih.biHeight = height;
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  // Rows of a 24-bit DIB are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15
  // + 3) & ~3 makes that 16.
  bih.biSizeImage = static_cast<DWORD>(((width * 3 + 3) & ~3) * height);
  std::vector<uint8_t> out(sizeof bih);
  std::memcpy(out.data(), &bih, sizeof bih);
  return out;
}

// File and stream in one object with one reference count, so it lives until the last pointer of
// either kind is released. Both sides share info_ and format_, which is how a frame written
// through the stream shows in the length the file reports.
class FrameFile final : public IAVIFile, public IAVIStream {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    // IUnknown is reached through both bases, so one must be chosen. COM wants the same IUnknown
    // pointer from either interface of an object, hence the fixed choice of the IAVIFile side.
    if (riid == IID_IUnknown || riid == IID_IAVIFile) {
      *ppv = static_cast<IAVIFile*>(this);
    } else if (riid == IID_IAVIStream) {
      *ppv = static_cast<IAVIStream*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  STDMETHODIMP Open(LPCSTR szFile, UINT mode) override {
    pattern_ = Pattern(szFile);
    // For writing there is nothing to scan: the stream appears with CreateStream, and streams_
    // stays 0 until then.
    if (mode & (OF_CREATE | OF_READWRITE)) return AVIERR_OK;
    // Reading: the frames are the names of the same width, from the lowest number on.
    kv::PathParts parts = kv::SplitPath(pattern_.prefix);
    // The prefix may itself contain a dot, as in "a.b12.BMP", and SplitPath then takes ".b" for an
    // extension; joining the two parts restores the base.
    const std::string base = parts.fname + parts.ext;
    long first = -1, count = 0;
    for (const kv::FoundFile& f : kv::FindFiles(parts.dir, "*")) {
      const std::string& n = f.name;
      // The exact length comes first, so that the comparisons and the substr below stay within the
      // name. With "SHOT12.BMP" opened, "SHOT13.BMP" passes, while "SHOT013.BMP" is too long.
      if (n.size() != base.size() + pattern_.digits + pattern_.ext.size() || n.compare(0, base.size(), base) != 0 ||
          n.compare(n.size() - pattern_.ext.size(), pattern_.ext.size(), pattern_.ext) != 0)
        continue;
      std::string digits = n.substr(base.size(), pattern_.digits);
      if (!std::all_of(digits.begin(), digits.end(), IsDigit)) continue;
      long v = pattern_.digits ? std::stol(digits) : 0;
      // -1 means that no frame has been found yet. The folder is listed in no assumed order, so
      // the lowest number is tracked; the number in the opened name does not decide where reading
      // starts.
      first = first < 0 ? v : std::min(first, v);
      count++;
    }
    // The format of the lowest frame stands for the whole stream. It must hold a full
    // BITMAPINFOHEADER, because one is copied out of it below.
    if (count == 0 || !SplitFrameFile(ReadAll(pattern_.Name(first)), &format_, nullptr) ||
        format_.size() < sizeof(BITMAPINFOHEADER))
      return AVIERR_FILEREAD;
    first_ = first;
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, format_.data(), sizeof bih);
    info_ = AVISTREAMINFO{};
    info_.fccType = streamtypeVIDEO;
    info_.dwScale = 1;
    info_.dwRate = kRate;
    info_.dwLength = static_cast<DWORD>(count);
    info_.dwSuggestedBufferSize = bih.biSizeImage;
    info_.rcFrame = RECT{0, 0, bih.biWidth, bih.biHeight};
    streams_ = 1;
    return AVIERR_OK;
  }
  STDMETHODIMP Info(AVIFILEINFO* pfi, LONG lSize) override {
    AVIFILEINFO fi{};
    fi.dwStreams = static_cast<DWORD>(streams_);
    fi.dwRate = kRate;
    fi.dwScale = 1;
    fi.dwLength = info_.dwLength;
    fi.dwWidth = static_cast<DWORD>(info_.rcFrame.right);
    fi.dwHeight = static_cast<DWORD>(info_.rcFrame.bottom);
    kv::avi::CopyRecord(pfi, &fi, lSize, 108, sizeof fi);
    return AVIERR_OK;
  }
  STDMETHODIMP GetStream(PAVISTREAM* pp, DWORD fccType, LONG lParam) override {
    *pp = nullptr;
    // A type of 0 asks for a stream of any type; only index 0 exists.
    if (streams_ == 0 || lParam != 0 || (fccType != 0 && fccType != streamtypeVIDEO)) return AVIERR_NODATA;
    AddRef();
    *pp = this;
    return AVIERR_OK;
  }
  STDMETHODIMP CreateStream(PAVISTREAM* pp, AVISTREAMINFO* psi) override {
    // A second stream is refused, as there is one set of numbered files to write to.
    if (psi->fccType != streamtypeVIDEO || streams_ != 0) return AVIERR_UNSUPPORTED;
    info_ = *psi;
    // The length given by the caller is dropped; Write counts the frames up from 0.
    info_.dwLength = 0;
    streams_ = 1;
    AddRef();
    *pp = this;
    return AVIERR_OK;
  }
  STDMETHODIMP Save(LPCSTR, AVICOMPRESSOPTIONS*, AVISAVECALLBACK) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP ReadData(DWORD, LPVOID, LONG*) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP EndRecord() override { return AVIERR_OK; }
  STDMETHODIMP Reserved1() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved2() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved3() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved4() override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Reserved5() override { return AVIERR_UNSUPPORTED; }

  STDMETHODIMP Create(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
  STDMETHODIMP Info(AVISTREAMINFO* psi, LONG lSize) override {
    kv::avi::CopyRecord(psi, &info_, lSize, 132, sizeof info_);
    return AVIERR_OK;
  }
  // Each frame is stored whole, so a position in range is its own answer. A search for format
  // changes alone gives 0, or -1 with FIND_NEXT, since one format serves the whole stream.
  STDMETHODIMP_(LONG) FindSample(LONG lPos, LONG lFlags) override {
    if (lPos < 0 || lPos >= static_cast<LONG>(info_.dwLength)) return -1;
    if ((lFlags & FIND_FORMAT) && !(lFlags & FIND_ANY)) return (lFlags & FIND_NEXT) ? -1 : 0;
    return lPos;
  }
  // Without a buffer only the size is reported. Otherwise at most *lpcbFormat bytes are copied,
  // and *lpcbFormat becomes the number copied.
  STDMETHODIMP ReadFormat(LONG, LPVOID lpFormat, LONG* lpcbFormat) override {
    if (!lpFormat) {
      *lpcbFormat = static_cast<LONG>(format_.size());
      return AVIERR_OK;
    }
    LONG n = std::min(*lpcbFormat, static_cast<LONG>(format_.size()));
    std::memcpy(lpFormat, format_.data(), static_cast<size_t>(n));
    *lpcbFormat = n;
    return AVIERR_OK;
  }
  STDMETHODIMP SetFormat(LONG, LPVOID lpFormat, LONG cbFormat) override {
    // Open rejects frame files with a shorter format, so none is accepted for writing either.
    if (!lpFormat || cbFormat < static_cast<LONG>(sizeof(BITMAPINFOHEADER))) return AVIERR_UNSUPPORTED;
    auto* p = static_cast<const uint8_t*>(lpFormat);
    format_.assign(p, p + cbFormat);
    return AVIERR_OK;
  }
  // Delivers one frame per call, whatever count is asked for. Frame 0 is file first_, so with
  // first_ 12, lStart 3 reads number 15.
  STDMETHODIMP Read(LONG lStart, LONG, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes, LONG* plSamples) override {
    std::vector<uint8_t> bits;
    if (!SplitFrameFile(ReadAll(pattern_.Name(first_ + lStart)), nullptr, &bits)) return AVIERR_FILEREAD;
    // Set before the buffer is looked at, so a caller with no buffer or one too small still learns
    // the size needed.
    if (plBytes) *plBytes = static_cast<LONG>(bits.size());
    if (plSamples) *plSamples = 1;
    if (!lpBuffer) return AVIERR_OK;
    if (cbBuffer < static_cast<LONG>(bits.size())) return AVIERR_BUFFERTOOSMALL;
    std::memcpy(lpBuffer, bits.data(), bits.size());
    return AVIERR_OK;
  }
  STDMETHODIMP Write(LONG, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD, LONG* plSampWritten,
                     LONG* plBytesWritten) override {
    // The position argument is ignored: frames are numbered in the order of the calls, from 0 and
    // not from the number in the opened name. Opened as "~KV00_000.BMP", the second write goes to
    // "~KV00_001.BMP".
    const long n = next_++;
    if (plSampWritten) *plSampWritten = lSamples;
    if (plBytesWritten) *plBytesWritten = cbBuffer;
    info_.dwLength++;
    return WriteFrame(pattern_.Name(n), format_, lpBuffer, static_cast<size_t>(cbBuffer)) ? AVIERR_OK
                                                                                          : AVIERR_FILEWRITE;
  }
  STDMETHODIMP Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }

 private:
  // Starts at 0; Factory::CreateInstance takes the first reference.
  std::atomic<ULONG> refs_{0};
  // Pattern has no default constructor; the empty name is a placeholder until Open.
  Pattern pattern_{""};
  std::vector<uint8_t> format_;
  AVISTREAMINFO info_{};
  int streams_ = 0;
  long first_ = 0;
  long next_ = 0;  // frames written go to 0, 1, 2, ...
};

class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  // The factory is a static object that is never deleted through its count, so fixed values do.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(LPUNKNOWN, REFIID riid, LPVOID* ppv) override {
    auto* f = new FrameFile;
    // This reference keeps the object alive during QueryInterface. On success the count goes 1, 2,
    // 1 and the caller holds the last one; on failure the Release below deletes the object.
    f->AddRef();
    HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

}  // namespace

ScopedFrameFileHandler::ScopedFrameFileHandler(const std::string& extension) {
  // Static, so the registered pointer stays valid for as long as any handler object is in use.
  static Factory factory;
  CoRegisterClassObject(kFrameFiles, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  char clsid[GUID_STRING_LENGTH + 1];
  StringFromGUID2(kFrameFiles, clsid, sizeof clsid);
  RegSetValue(HKEY_CLASSES_ROOT, (std::string(AVIFILE_EXTENSIONS_KEY "\\") + extension).c_str(), REG_SZ, clsid, 0);
}

ScopedFrameFileHandler::~ScopedFrameFileHandler() { CoRevokeClassObject(cookie_); }

// Numbering starts at the number in the name, unlike FrameFile::Write: "SHOT12.BMP" with three
// frames makes SHOT12, SHOT13 and SHOT14.
void WriteFrameFiles(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames) {
  Pattern pattern(path);
  const std::vector<uint8_t> format = Header(width, height);
  for (size_t i = 0; i < frames.size(); i++)
    WriteFrame(pattern.Name(pattern.number + static_cast<long>(i)), format, frames[i].data(), frames[i].size());
}

std::vector<uint8_t> ReadFrameFile(const std::string& path) {
  std::vector<uint8_t> bits;
  // The result can be ignored, because bits stays empty when the file is missing or malformed.
  SplitFrameFile(ReadAll(path), nullptr, &bits);
  return bits;
}

}  // namespace savetest
