// The class factory of REELKIT.
#pragma once

#include "platform/com/com.h"

class CAVIFileCF final : public IClassFactory {
 public:
  explicit CAVIFileCF(REFCLSID clsid);
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // Makes a filmstrip file object, only for CLSID_FilmStripFile (else E_UNEXPECTED).
  STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppvObject) override;
  // Sets the module's lock flag to the argument (a flag, not a count).
  STDMETHODIMP LockServer(BOOL fLock) override;

 private:
  ~CAVIFileCF();
  ULONG m_refs = 0;
  CLSID m_clsid;
};
