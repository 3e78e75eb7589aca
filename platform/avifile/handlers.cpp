/*
 * Makes the built-in AVI and WAV classes available and picks the class that handles a given path.
 * Class objects go into the process's COM table once, while the registry holds the mapping from
 * extension or RIFF form to class id, which other handlers can override. A look-up first makes
 * sure of the built-in entries, then tries the extension, and reads the file's first bytes only if
 * that fails.
 */
#include "platform/avifile/handlers.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "platform/avifile/avi_file.h"
#include "platform/avifile/riff.h"
#include "platform/avifile/wav_file.h"

namespace kv::avi {
namespace {

// The instances are static objects, so the reference counts are constants, nothing is deleted, and
// QueryInterface need not count.
template <class File>
class BuiltinFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The factories live as long as the process.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, LPVOID* ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* file = new File;
    // This reference keeps the file alive during QueryInterface. Releasing it leaves the caller's
    // reference, or destroys the object when the interface was refused.
    file->AddRef();
    HRESULT hr = file->QueryInterface(riid, ppv);
    file->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

struct Builtin {
  CLSID clsid;
  const char* description;
  const char* flags;
  const char* extension;
  const char* riffForm;
};

constexpr Builtin kBuiltins[] = {
    {CLSID_AVIFile, "AVI Files", "7", "AVI", "AVI "},
    {CLSID_WAVFile, "Wave Files", "3", "WAV", "WAVE"},
};

std::string guidText(REFGUID g) {
  char text[GUID_STRING_LENGTH + 1];
  StringFromGUID2(g, text, sizeof text);
  return text;
}

void setIfMissing(const std::string& key, const char* value) {
  LONG cb = 0;
  // The size includes the terminating null, so more than 1 means a value that is not empty; such
  // an entry is kept.
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &cb) == ERROR_SUCCESS && cb > 1) return;
  RegSetValue(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value, 0);
}

bool classFromKey(const std::string& key, CLSID& out) {
  char value[GUID_STRING_LENGTH + 1];
  LONG cb = sizeof value;
  // CLSIDFromString also accepts program names, so the brace check limits the value to a class id
  // in text form. The output may have been changed even when the result is false.
  return RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &cb) == ERROR_SUCCESS &&
         SUCCEEDED(CLSIDFromString(value, &out)) && value[0] == '{';
}

// The last path component's extension, without the dot; empty when there is none.
std::string extensionOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  // "a.b.avi" gives "avi"; ".avi" and "clip." give nothing.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

}  // namespace

void EnsureBuiltinHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    static BuiltinFactory<AviFile> avi;
    static BuiltinFactory<WavFile> wav;
    DWORD cookie;
    CoRegisterClassObject(CLSID_AVIFile, &avi, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_WAVFile, &wav, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  });
  // Outside the once-block on purpose of effect: entries removed while the process runs are put
  // back at the next call.
  for (const Builtin& b : kBuiltins) {
    std::string clsid = guidText(b.clsid);
    setIfMissing(std::string(AVIFILE_EXTENSIONS_KEY "\\") + b.extension, clsid.c_str());
    setIfMissing(std::string(AVIFILE_RIFFHANDLERS_KEY "\\") + b.riffForm, clsid.c_str());
    setIfMissing("CLSID\\" + clsid, b.description);
    setIfMissing("CLSID\\" + clsid + "\\AVIFile", b.flags);
  }
}

HRESULT FindHandler(const std::string& path, UINT mode, CLSID& out) {
  EnsureBuiltinHandlers();
  std::string ext = extensionOf(path);
  // A backslash would make the extension reach into a deeper registry key.
  if (!ext.empty() && ext.find('\\') == std::string::npos &&
      classFromKey(std::string(AVIFILE_EXTENSIONS_KEY "\\") + ext, out))
    return S_OK;
  // A file about to be created has no content to go by.
  if (mode & OF_CREATE) return REGDB_E_CLASSNOTREG;
  // The content: a RIFF file's form type.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return AVIERR_FILEOPEN;
  uint8_t h[12];
  ssize_t got = ::pread(fd, h, sizeof h, 0);
  ::close(fd);
  // Fewer than 12 bytes cannot hold the id, the size and the form type.
  if (got != static_cast<ssize_t>(sizeof h) || Le32(h) != kRIFF) return REGDB_E_CLASSNOTREG;
  FOURCC form = Le32(h + 8);
  std::string text = FourccText(form);
  if (!IsPrintableFourcc(form) || text.find('\\') != std::string::npos) return REGDB_E_CLASSNOTREG;
  if (classFromKey(std::string(AVIFILE_RIFFHANDLERS_KEY "\\") + text, out)) return S_OK;
  return REGDB_E_CLASSNOTREG;
}

}  // namespace kv::avi
