// The class factory of SEQUENCE: it makes sequence file objects for any class id, without
// aggregation.
#pragma once

#include "platform/com/com.h"

class CSequenceFileCF final : public IClassFactory {
 public:
  explicit CSequenceFileCF(REFCLSID clsid);
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppvObject) override;
  STDMETHODIMP LockServer(BOOL fLock) override;

 private:
  ~CSequenceFileCF();
  ULONG m_refs = 0;
  CLSID m_clsid;  // kept, not compared
};
