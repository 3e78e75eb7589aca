// The editable-stream functions and the AVI clipboard.
#include <mutex>

#include "platform/avifile/avifile.h"
#include "platform/avifile/edit_stream.h"

namespace {

// The stream's IAVIEditStream with one reference, or null.
PAVIEDITSTREAM editOf(PAVISTREAM pavi) {
  // A null result covers both a null stream and one without IAVIEditStream, so callers report
  // AVIERR_UNSUPPORTED for either. A non-null result must be released by the caller.
  PAVIEDITSTREAM edit = nullptr;
  if (!pavi || FAILED(pavi->QueryInterface(IID_IAVIEditStream, reinterpret_cast<LPVOID*>(&edit)))) return nullptr;
  return edit;
}

// `file` holds one reference owned by the clipboard, and `mutex` guards the pointer.
struct Clipboard {
  std::mutex mutex;
  PAVIFILE file = nullptr;
};

// Allocated on first use and never deleted, so no destructor runs at exit and a file still held
// then is not released.
Clipboard& clipboard() {
  static auto* c = new Clipboard;
  return *c;
}

}  // namespace

HRESULT CreateEditableStream(PAVISTREAM* ppsEditable, PAVISTREAM psSource) {
  return kv::avi::EditStream::Create(psSource, ppsEditable);
}

HRESULT EditStreamCut(PAVISTREAM pavi, LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) {
  // Cleared before the lookup, so a stream that cannot be edited also leaves a null result.
  if (ppResult) *ppResult = nullptr;
  PAVIEDITSTREAM edit = editOf(pavi);
  if (!edit) return AVIERR_UNSUPPORTED;
  HRESULT hr = edit->Cut(plStart, plLength, ppResult);
  edit->Release();
  return hr;
}

HRESULT EditStreamCopy(PAVISTREAM pavi, LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) {
  if (ppResult) *ppResult = nullptr;
  PAVIEDITSTREAM edit = editOf(pavi);
  if (!edit) return AVIERR_UNSUPPORTED;
  HRESULT hr = edit->Copy(plStart, plLength, ppResult);
  edit->Release();
  return hr;
}

HRESULT EditStreamPaste(PAVISTREAM pavi, LONG* plPos, LONG* plLength, PAVISTREAM pstream, LONG lStart, LONG lLength) {
  if (plLength) *plLength = 0;
  PAVIEDITSTREAM edit = editOf(pavi);
  if (!edit) return AVIERR_UNSUPPORTED;
  HRESULT hr = edit->Paste(plPos, plLength, pstream, lStart, lLength);
  edit->Release();
  return hr;
}

HRESULT EditStreamClone(PAVISTREAM pavi, PAVISTREAM* ppResult) {
  if (ppResult) *ppResult = nullptr;
  PAVIEDITSTREAM edit = editOf(pavi);
  if (!edit) return AVIERR_UNSUPPORTED;
  HRESULT hr = edit->Clone(ppResult);
  edit->Release();
  return hr;
}

HRESULT EditStreamSetInfo(PAVISTREAM pavi, AVISTREAMINFO* lpInfo, LONG cbInfo) {
  PAVIEDITSTREAM edit = editOf(pavi);
  if (!edit) return AVIERR_UNSUPPORTED;
  HRESULT hr = edit->SetInfo(lpInfo, cbInfo);
  edit->Release();
  return hr;
}

HRESULT EditStreamSetName(PAVISTREAM pavi, LPCSTR lpszName) {
  kv::avi::IKvSegments* ours = nullptr;
  if (!pavi || FAILED(pavi->QueryInterface(kv::avi::IID_IKvSegments, reinterpret_cast<LPVOID*>(&ours))))
    return AVIERR_UNSUPPORTED;
  // SetName is not part of IAVIEditStream, so the private interface is used to recognise an
  // EditStream before casting down to it.
  HRESULT hr = static_cast<kv::avi::EditStream*>(ours)->SetName(lpszName);
  ours->Release();
  return hr;
}

HRESULT AVIPutFileOnClipboard(PAVIFILE pf) {
  if (!pf) return AVIERR_BADHANDLE;
  // Taken before the swap: if pf is already on the clipboard, its count goes up before the old
  // reference is dropped.
  pf->AddRef();
  PAVIFILE old;
  {
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    old = c.file;
    c.file = pf;
  }
  // Released outside the lock, because a last Release runs the file's own teardown.
  if (old) old->Release();
  return AVIERR_OK;
}

HRESULT AVIGetFromClipboard(PAVIFILE* lppf) {
  if (!lppf) return AVIERR_BADPARAM;
  auto& c = clipboard();
  std::lock_guard lock(c.mutex);
  *lppf = c.file;
  if (!c.file) return AVIERR_NODATA;
  // Done under the lock, so a concurrent clear cannot drop the last reference between reading the
  // pointer and adding to it.
  c.file->AddRef();
  return AVIERR_OK;
}

HRESULT AVIClearClipboard(void) {
  PAVIFILE old;
  {
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    old = c.file;
    c.file = nullptr;
  }
  // The pointer was detached under the lock, so no other caller can fetch it from the clipboard
  // now.
  if (old) old->Release();
  return AVIERR_OK;
}
