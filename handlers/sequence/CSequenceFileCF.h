// The class factory of SEQUENCE: it makes sequence file objects for any class id, without
// aggregation.
#pragma once

#include "handlers/common/ClassFactory.h"

class CSequenceFileCF final : public kv::handler::ClassFactory<CSequenceFileCF> {
 public:
  explicit CSequenceFileCF(REFCLSID clsid) : ClassFactory(clsid) {}  // the class id is kept, not compared
  STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppvObject) override;

 private:
  friend class kv::handler::ClassFactory<CSequenceFileCF>;
  ~CSequenceFileCF() = default;
};
