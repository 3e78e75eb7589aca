// The file functions: start and end, opening through the handlers, and the calls that forward to
// IAVIFile.
#include <atomic>

#include "platform/avifile/avifile.h"
#include "platform/avifile/handlers.h"

namespace {
// Calls to AVIFileInit not yet matched by AVIFileExit.
std::atomic<int> g_initCount{0};
}

void AVIFileInit(void) {
  ++g_initCount;
  kv::avi::EnsureBuiltinHandlers();
}

void AVIFileExit(void) {
  // An exit without a matching init does nothing, and only the one that brings the count to 0
  // unloads idle COM libraries.
  if (g_initCount > 0 && --g_initCount == 0) CoFreeUnusedLibraries();
}

ULONG AVIFileAddRef(PAVIFILE pfile) { return pfile ? pfile->AddRef() : 0; }
ULONG AVIFileRelease(PAVIFILE pfile) { return pfile ? pfile->Release() : 0; }

HRESULT AVIFileOpen(PAVIFILE* ppfile, LPCSTR szFile, UINT uMode, LPCLSID lpHandler) {
  if (!ppfile) return AVIERR_BADPARAM;
  *ppfile = nullptr;
  if (!szFile || !*szFile) return AVIERR_BADPARAM;
  // Repeated here ahead of the lookup, so opening does not depend on an earlier AVIFileInit.
  kv::avi::EnsureBuiltinHandlers();
  CLSID clsid;
  // An explicit class skips the lookup by file name and mode.
  if (lpHandler) {
    clsid = *lpHandler;
  } else {
    HRESULT hr = kv::avi::FindHandler(szFile, uMode, clsid);
    if (FAILED(hr)) return hr;
  }
  PAVIFILE file = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC, IID_IAVIFile, reinterpret_cast<LPVOID*>(&file));
  if (FAILED(hr)) return hr;
  // Covers a creation that reports success without an object, since the pointer is used next.
  if (!file) return REGDB_E_CLASSNOTREG;
  hr = file->Open(szFile, uMode);
  if (FAILED(hr)) {
    // The object was created but could not open the file; its reference is dropped and *ppfile
    // stays null.
    file->Release();
    return hr;
  }
  *ppfile = file;
  return AVIERR_OK;
}

HRESULT AVIFileInfo(PAVIFILE pfile, AVIFILEINFO* pfi, LONG lSize) {
  return pfile ? pfile->Info(pfi, lSize) : AVIERR_BADHANDLE;
}

HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam) {
  // Cleared first, so the bad-handle path also leaves a null stream.
  if (ppavi) *ppavi = nullptr;
  return pfile ? pfile->GetStream(ppavi, fccType, lParam) : AVIERR_BADHANDLE;
}

HRESULT AVIFileCreateStream(PAVIFILE pfile, PAVISTREAM* ppavi, AVISTREAMINFO* psi) {
  if (ppavi) *ppavi = nullptr;
  return pfile ? pfile->CreateStream(ppavi, psi) : AVIERR_BADHANDLE;
}

HRESULT AVIFileWriteData(PAVIFILE pfile, DWORD ckid, LPVOID lpData, LONG cbData) {
  return pfile ? pfile->WriteData(ckid, lpData, cbData) : AVIERR_BADHANDLE;
}

HRESULT AVIFileReadData(PAVIFILE pfile, DWORD ckid, LPVOID lpData, LONG* lpcbData) {
  return pfile ? pfile->ReadData(ckid, lpData, lpcbData) : AVIERR_BADHANDLE;
}

HRESULT AVIFileEndRecord(PAVIFILE pfile) { return pfile ? pfile->EndRecord() : AVIERR_BADHANDLE; }
