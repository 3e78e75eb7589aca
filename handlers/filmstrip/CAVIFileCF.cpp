#include "handlers/filmstrip/CAVIFileCF.h"

#include "handlers/filmstrip/CAVIFile.h"
#include "handlers/filmstrip/reelkit.h"

CAVIFileCF::CAVIFileCF(REFCLSID clsid) : m_clsid(clsid) { ++uFactoryCount; }

CAVIFileCF::~CAVIFileCF() { --uFactoryCount; }

STDMETHODIMP CAVIFileCF::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CAVIFileCF::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) CAVIFileCF::Release() {
  ULONG n = --m_refs;
  if (n == 0) delete this;
  return n;
}

STDMETHODIMP CAVIFileCF::CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppvObject) {
  if (m_clsid != CLSID_FilmStripFile) {
    if (ppvObject) *ppvObject = nullptr;
    return E_UNEXPECTED;
  }
  return CAVIFile::Create(pUnkOuter, riid, ppvObject);
}

STDMETHODIMP CAVIFileCF::LockServer(BOOL fLock) {
  fLocked = fLock;
  return S_OK;
}
