/*
 * Creates filmstrip file objects for COM by passing the request, aggregation included, to
 * CAVIFile::Create after checking the class id.
 */
#include "handlers/filmstrip/CAVIFileCF.h"

#include "handlers/filmstrip/CAVIFile.h"
#include "handlers/filmstrip/reelkit.h"

STDMETHODIMP CAVIFileCF::CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppvObject) {
  if (m_clsid != CLSID_FilmStripFile) {
    if (ppvObject) *ppvObject = nullptr;
    return E_UNEXPECTED;
  }
  return CAVIFile::Create(pUnkOuter, riid, ppvObject);
}
