/*
 * Creates filmstrip file objects and moves frames between the file and its callers. One CAVIFile
 * holds an object for each interface, and m_Unknown finds them and keeps the count whose end
 * closes the file and deletes the whole. Reads keep one frame in dib, with its number in
 * lCurFrame; writes convert to 24 bits first.
 */
#include "handlers/filmstrip/CAVIFile.h"

#include <new>
#include <vector>

#include "handlers/filmstrip/cmdib/DibRows.h"

HRESULT CAVIFile::Create(LPUNKNOWN pUnknownOuter, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An aggregating object asks for the inner object's own IUnknown, or it could never release it.
  if (pUnknownOuter && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  auto* file = new (std::nothrow) CAVIFile;
  if (!file) return E_OUTOFMEMORY;
  // Without an outer object the file's own unknown stands in, so m_pUnknownOuter is never null.
  file->m_pUnknownOuter = pUnknownOuter ? pUnknownOuter : static_cast<LPUNKNOWN>(&file->m_Unknown);
  // This takes the first reference. If it fails the count is still 0, so the file is deleted
  // directly and not through Release.
  HRESULT hr = file->m_Unknown.QueryInterface(riid, ppv);
  if (FAILED(hr)) delete file;
  return hr;
}

STDMETHODIMP CAVIFile::CUnknownImpl::QueryInterface(REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown) {
    *ppv = static_cast<IUnknown*>(this);
  } else if (riid == IID_IAVIFile) {
    *ppv = static_cast<IAVIFile*>(&m_pAVIFile->m_AVIFile);
  } else if (riid == IID_IAVIStream) {
    *ppv = static_cast<IAVIStream*>(&m_pAVIFile->m_AVIStream);
  } else if (riid == IID_IMarshal) {
    *ppv = static_cast<IMarshal*>(&m_pAVIFile->m_Marshal);
  } else if (riid == kv::avi::IID_IKvFinishFile) {
    *ppv = static_cast<kv::avi::IKvFinishFile*>(&m_pAVIFile->m_Finish);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CAVIFile::CUnknownImpl::AddRef() { return m_refs.AddRef(); }

STDMETHODIMP_(ULONG) CAVIFile::CUnknownImpl::Release() {
  ULONG n = m_refs.Release();
  if (n == 0) {
    CAVIFile* file = m_pAVIFile;
    file->filmStrip.Close();  // writes the trailer of a file being written
    file->dib.Free();
    file->ForgetMarshalPackets();
    delete file;
  }
  // At 0 this object went with the file that holds it, so only the local count may be used here.
  return n;
}

STDMETHODIMP CAVIFile::CFinish::Finish() {
  CAVIFile* file = m_pAVIFile;
  // Lets a caller learn whether closing worked; the last Release drops that result.
  return file->filmStrip.Close() ? AVIERR_OK : AVIERR_FILEWRITE;
}

HRESULT CAVIFile::LoadFrame(LONG n) {
  if (n == lCurFrame) return AVIERR_OK;
  LONG got = filmStrip.ReadFrame(n, dib);
  if (got > 0) {
    lCurFrame = n;
    return AVIERR_OK;
  }
  // Forgetting the number makes the next request read the file again, even for the frame held
  // before.
  lCurFrame = -1;
  if (got == 0) return AVIERR_OK;  // no such frame: the DIB is left as it was
  return filmStrip.Error() == FSERR_MEMORY ? AVIERR_MEMORY : AVIERR_FILEREAD;
}

HRESULT CAVIFile::WriteFrame(LONG n, const void* bits) {
  if (n == lCurFrame) lCurFrame = -1;  // the cached frame is stale
  // Declared outside the if because bits points into it when the frame is built below.
  std::vector<BYTE> turned;
  if (fTopDown) {
    turned = ReversedRows(bits, static_cast<DWORD>(dib.ScanLineWidth()), static_cast<DWORD>(dib.Height()));
    bits = turned.data();
  }
  CMDib frame(dib.BitmapInfo(), bits);
  if (!frame.Valid() || !frame.NewColourResolution(24)) return AVIERR_MEMORY;
  LONG written = filmStrip.WriteFrame(n, frame);
  if (written < 0) {
    switch (filmStrip.Error()) {
      case FSERR_FRAMESIZE:
      case FSERR_NOTFILMSTRIP:
        return AVIERR_UNSUPPORTED;
      case FSERR_MEMORY:
        return AVIERR_MEMORY;
      default:
        return AVIERR_FILEWRITE;
    }
  }
  // A short write fails too: 900 bytes of a 1000-byte frame give AVIERR_FILEWRITE.
  return static_cast<DWORD>(written) == filmStrip.FrameSize() ? AVIERR_OK : AVIERR_FILEWRITE;
}
