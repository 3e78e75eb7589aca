// IMarshal of a filmstrip. In the local context the object itself is handed over by reference;
// other contexts go to the standard marshaler.
#include <cstring>
#include <mutex>
#include <set>

#include "handlers/filmstrip/CAVIFile.h"
#include "handlers/filmstrip/dprintf.h"

namespace {

// The objects marshaled in the local context whose reference a packet still holds: only those are
// released by ReleaseMarshalData, whatever pointer a stream holds.
std::mutex g_packetsMutex;
// A multiset, because an object marshaled twice has two packets out, each with its own reference
// and its own entry.
std::multiset<CAVIFile*> g_packets;

// Asks the platform's standard marshaler for the same interface, context and flags; `ask` puts
// the question to it.
template <class Ask>
HRESULT AskStandardMarshal(REFIID riid, DWORD context, LPVOID contextData, DWORD flags, Ask ask) {
  dprintf("Marshal context is %lu: delegating...\n", static_cast<DWORD>(context));
  LPMARSHAL standard = nullptr;
  HRESULT hr = CoGetStandardMarshal(riid, nullptr, context, contextData, flags, &standard);
  if (FAILED(hr)) return hr;
  hr = ask(standard);
  standard->Release();
  return hr;
}

}  // namespace

STDMETHODIMP CAVIFile::CMarshalImpl::GetUnmarshalClass(REFIID riid, LPVOID pv, DWORD dwDestContext,
                                                       LPVOID pvDestContext, DWORD mshlflags, CLSID* pCid) {
  dprintf("UnMarshalClass called\n");
  if (!pCid) return E_POINTER;
  // The local packet is a bare pointer, to be read by the class named here and not by
  // UnmarshalInterface below, which fails.
  if (dwDestContext == MSHCTX_LOCAL) {
    *pCid = CLSID_AVISimpleUnMarshal;
    return S_OK;
  }
  return AskStandardMarshal(riid, dwDestContext, pvDestContext, mshlflags, [&](LPMARSHAL standard) {
    return standard->GetUnmarshalClass(riid, pv, dwDestContext, pvDestContext, mshlflags, pCid);
  });
}

STDMETHODIMP CAVIFile::CMarshalImpl::GetMarshalSizeMax(REFIID riid, LPVOID pv, DWORD dwDestContext,
                                                       LPVOID pvDestContext, DWORD mshlflags, DWORD* pSize) {
  if (!pSize) return E_POINTER;
  // MarshalInterface writes one raw pointer in this context, for example 8 bytes in a 64-bit
  // process.
  if (dwDestContext == MSHCTX_LOCAL) {
    *pSize = sizeof(CAVIFile*);
    return S_OK;
  }
  return AskStandardMarshal(riid, dwDestContext, pvDestContext, mshlflags, [&](LPMARSHAL standard) {
    return standard->GetMarshalSizeMax(riid, pv, dwDestContext, pvDestContext, mshlflags, pSize);
  });
}

STDMETHODIMP CAVIFile::CMarshalImpl::MarshalInterface(LPSTREAM pStm, REFIID riid, LPVOID pv, DWORD dwDestContext,
                                                      LPVOID pvDestContext, DWORD mshlflags) {
  dprintf("MarshalInterface called\n");
  HRESULT hr;
  if (dwDestContext != MSHCTX_LOCAL) {
    hr = AskStandardMarshal(riid, dwDestContext, pvDestContext, mshlflags, [&](LPMARSHAL standard) {
      return standard->MarshalInterface(pStm, riid, pv, dwDestContext, pvDestContext, mshlflags);
    });
  } else if (riid != IID_IAVIStream && riid != IID_IAVIFile && riid != IID_IUnknown) {
    hr = E_INVALIDARG;
  } else if (!pStm) {
    hr = E_INVALIDARG;
  } else {
    CAVIFile* file = m_pAVIFile;
    ULONG put = 0;
    hr = pStm->Write(&file, sizeof file, &put);
    // A short write leaves an unusable packet, so it fails before a reference is taken or an entry
    // made.
    if (SUCCEEDED(hr) && put != sizeof file) hr = STG_E_WRITEFAULT;
    if (SUCCEEDED(hr)) {
      // Taken before the entry is added, so that ReleaseMarshalData on another thread cannot find
      // an entry whose reference is not there yet.
      AddRef();  // owned by the unmarshaling side
      std::lock_guard lock(g_packetsMutex);
      g_packets.insert(file);
    }
  }
  dprintf("Returns %lx\n", static_cast<DWORD>(hr));
  return hr;
}

STDMETHODIMP CAVIFile::CMarshalImpl::UnmarshalInterface(LPSTREAM, REFIID, LPVOID* ppv) {
  dprintf("UnMarshalInterface called!!!\n");
  if (ppv) *ppv = nullptr;
  return E_FAIL;
}

STDMETHODIMP CAVIFile::CMarshalImpl::ReleaseMarshalData(LPSTREAM pStm) {
  if (!pStm) return E_INVALIDARG;
  // The pointer from the stream is first only compared with the entries in g_packets and is
  // dereferenced after a match; a packet whose entry is gone gets E_INVALIDARG.
  CAVIFile* file = nullptr;
  ULONG got = 0;
  HRESULT hr = pStm->Read(&file, sizeof file, &got);
  if (FAILED(hr)) return hr;
  if (got != sizeof file) return STG_E_READFAULT;
  {
    std::lock_guard lock(g_packetsMutex);
    auto it = g_packets.find(file);
    if (it == g_packets.end()) return E_INVALIDARG;
    // Erasing by iterator removes one entry; erasing by value would also drop the entries of the
    // object's other packets.
    g_packets.erase(it);
  }
  // Done after the lock is gone: this may be the last reference, and an object going away calls
  // ForgetMarshalPackets, which takes the same non-recursive mutex and would deadlock.
  file->m_Marshal.Release();
  return S_OK;
}

STDMETHODIMP CAVIFile::CMarshalImpl::DisconnectObject(DWORD) { return S_OK; }

void CAVIFile::ForgetMarshalPackets() {
  // Erasing by value removes all the object's entries at once, without releasing references, since
  // the object is already on its way out.
  std::lock_guard lock(g_packetsMutex);
  g_packets.erase(this);
}
