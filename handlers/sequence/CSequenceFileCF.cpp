#include "handlers/sequence/CSequenceFileCF.h"

#include <new>

#include "handlers/sequence/CSequenceFile.h"
#include "handlers/sequence/sequence.h"

CSequenceFileCF::CSequenceFileCF(REFCLSID clsid) : m_clsid(clsid) { ++g_cFactories; }

CSequenceFileCF::~CSequenceFileCF() { --g_cFactories; }

STDMETHODIMP CSequenceFileCF::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CSequenceFileCF::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) CSequenceFileCF::Release() {
  ULONG n = --m_refs;
  if (n == 0) delete this;
  return n;
}

// The object always answers for itself: an outer IUnknown is not used.
STDMETHODIMP CSequenceFileCF::CreateInstance(LPUNKNOWN, REFIID riid, LPVOID* ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  auto* file = new (std::nothrow) CSequenceFile;
  if (!file) return E_OUTOFMEMORY;
  file->AddRef();
  HRESULT hr = file->QueryInterface(riid, ppvObject);
  file->Release();  // deletes the object when the interface was refused
  return hr;
}

STDMETHODIMP CSequenceFileCF::LockServer(BOOL fLock) {
  g_fLocked = fLock;
  return S_OK;
}
