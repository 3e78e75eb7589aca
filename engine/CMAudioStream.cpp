#include "engine/CMAudioStream.h"

#include "platform/kernel/memory.h"

namespace {

constexpr DWORD kInterleaveEvery = 5;

}  // namespace

CMAudioStream::CMAudioStream(LPCSTR lpszFileName, LONG lParam) : CMStream(lpszFileName, streamtypeAUDIO, lParam) {
  InitSaveOptions();
}

CMAudioStream::CMAudioStream(PAVISTREAM pStream) : CMStream(pStream) {
  if (m_bOpen && m_Info.fccType != streamtypeAUDIO) Close();
  InitSaveOptions();
}

CMAudioStream::~CMAudioStream() { FreeSaveFormat(); }

void CMAudioStream::FreeSaveFormat() {
  if (m_SaveOptions.lpFormat) GlobalFreePtr(m_SaveOptions.lpFormat);
  m_SaveOptions.lpFormat = nullptr;
  m_SaveOptions.cbFormat = 0;
}

int CMAudioStream::InitSaveOptions() {
  m_SaveOptions.fccType = streamtypeAUDIO;
  m_SaveOptions.dwInterleaveEvery = kInterleaveEvery;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  LONG lSize = 0;
  if (AVIStreamReadFormat(m_pCurrent, AVIStreamStart(m_pCurrent), nullptr, &lSize) != AVIERR_OK || lSize <= 0)
    return CLIPERR_STREAMFAIL;
  LPVOID lpFormat = GlobalAllocPtr(GHND, static_cast<DWORD>(lSize));
  if (!lpFormat) return CLIPERR_STREAMFAIL;
  if (AVIStreamReadFormat(m_pCurrent, AVIStreamStart(m_pCurrent), lpFormat, &lSize) != AVIERR_OK) {
    GlobalFreePtr(lpFormat);
    return CLIPERR_STREAMFAIL;
  }
  FreeSaveFormat();
  m_SaveOptions.lpFormat = lpFormat;
  m_SaveOptions.cbFormat = static_cast<DWORD>(lSize);
  m_SaveOptions.dwFlags |= AVICOMPRESSF_VALID;
  return CLIPERR_OK;
}
