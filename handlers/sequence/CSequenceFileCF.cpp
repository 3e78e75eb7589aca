#include "handlers/sequence/CSequenceFileCF.h"

#include <new>

#include "handlers/sequence/CSequenceFile.h"

// The object always answers for itself: an outer IUnknown is not used.
STDMETHODIMP CSequenceFileCF::CreateInstance(LPUNKNOWN, REFIID riid, LPVOID* ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  auto* file = new (std::nothrow) CSequenceFile;
  if (!file) return E_OUTOFMEMORY;
  return kv::handler::HandOut(file, riid, ppvObject);
}
