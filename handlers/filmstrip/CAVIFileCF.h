// The class factory of REELKIT.
#pragma once

#include "handlers/common/ClassFactory.h"

class CAVIFileCF final : public kv::handler::ClassFactory<CAVIFileCF> {
 public:
  explicit CAVIFileCF(REFCLSID clsid) : ClassFactory(clsid) {}
  // Makes a filmstrip file object, only for CLSID_FilmStripFile (else E_UNEXPECTED).
  STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppvObject) override;

 private:
  friend class kv::handler::ClassFactory<CAVIFileCF>;
  ~CAVIFileCF() = default;
};
