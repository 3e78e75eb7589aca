#include "engine/CMVideoStream.h"

namespace {

constexpr DWORD kKeyFrameEvery = 7;
constexpr DWORD kBytesPerSecond = 153000;
constexpr DWORD kSaveFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE | AVICOMPRESSF_VALID;

}  // namespace

CMVideoStream::CMVideoStream(LPCSTR lpszFileName, LONG lParam) : CMStream(lpszFileName, streamtypeVIDEO, lParam) {
  InitSaveOptions();
}

CMVideoStream::CMVideoStream(PAVISTREAM pStream) : CMStream(pStream) {
  if (m_bOpen && m_Info.fccType != streamtypeVIDEO) Close();
  InitSaveOptions();
}

CMVideoStream::~CMVideoStream() = default;

int CMVideoStream::InitSaveOptions() {
  m_SaveOptions.fccType = streamtypeVIDEO;
  m_SaveOptions.fccHandler = 0;
  m_SaveOptions.dwKeyFrameEvery = kKeyFrameEvery;
  m_SaveOptions.dwQuality = static_cast<DWORD>(-1);  // the compressor's default
  m_SaveOptions.dwBytesPerSecond = kBytesPerSecond;
  m_SaveOptions.dwFlags = kSaveFlags;
  if (!m_bOpen) return CLIPERR_NOSTREAM;
  m_SaveOptions.dwQuality = m_Info.dwQuality;
  return CLIPERR_OK;
}
