// The overview members of CMClip: the first video stream's thumbnail strip above the first audio
// stream's waveform, each placed along the clip's time.
#include <vector>

#include "engine/CMAudioStream.h"
#include "engine/CMClip.h"
#include "engine/CMVideoStream.h"

int CMClip::SetOverviewPalette(HPALETTE hpal) {
  m_OverviewPalette.Reset();
  if (!hpal) return CLIPERR_FAILED;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 256;
  if (GetPaletteEntries(hpal, 0, 256, pal->palPalEntry) != 256) return CLIPERR_FAILED;
  m_OverviewPalette.Reset(CreatePalette(pal));
  return m_OverviewPalette.h ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::BuildOverview(HDC hdc, SIZE size, BOOL bRebuild) {
  m_Overview.Reset();
  m_OverviewSize = SIZE{0, 0};
  m_OverviewPalette.Reset();
  CMVideoStream* pVideo = nullptr;
  CMAudioStream* pAudio = nullptr;
  for (int i = 0; i < m_Streams.GetSize(); ++i) {
    CMStream* pStream = StreamAt(i);
    if (!pStream) return CLIPERR_FAILED;
    AVISTREAMINFO info{};
    if (pStream->GetStreamInfo(&info) != CLIPERR_OK) continue;
    if (info.fccType == streamtypeVIDEO && !pVideo) pVideo = static_cast<CMVideoStream*>(pStream);
    if (info.fccType == streamtypeAUDIO && !pAudio) pAudio = static_cast<CMAudioStream*>(pStream);
  }
  if (!pVideo && !pAudio) return CLIPERR_OK;
  HDC hdcMem = CreateCompatibleDC(hdc);
  if (!hdcMem) return CLIPERR_FAILED;
  m_Overview.Reset(CreateCompatibleBitmap(hdc, size.cx, size.cy));
  if (!m_Overview.h) {
    DeleteDC(hdcMem);
    return CLIPERR_FAILED;
  }
  m_OverviewSize = size;
  HGDIOBJ hOld = SelectObject(hdcMem, m_Overview.h);
  PatBlt(hdcMem, 0, 0, size.cx, size.cy, WHITENESS);
  RECT whole{0, 0, size.cx, size.cy};
  int result = CLIPERR_OK;
  if (!pVideo) {
    result = pAudio->DrawWaveformStrip(hdcMem, &whole, bRebuild);
  } else if (!pAudio) {
    result = pVideo->DrawThumbnailStrip(hdcMem, &whole, bRebuild);
  } else {
    // Each strip spans its stream's part of the clip's time.
    auto span = [](CMStream* p, CMTimeValue* pStart, CMTimeValue* pLength) {
      AVISTREAMINFO info{};
      CMTimeValue sample;
      p->GetStreamInfo(&info);
      p->GetSampleTime(&sample);
      *pStart = sample * static_cast<LONG>(info.dwStart);
      *pLength = sample * static_cast<LONG>(info.dwLength);
    };
    CMTimeValue vStart, vLength, aStart, aLength;
    span(pVideo, &vStart, &vLength);
    span(pAudio, &aStart, &aLength);
    const CMTimeValue vEnd = vStart + vLength, aEnd = aStart + aLength;
    const CMTimeValue total = aEnd > vEnd ? aEnd : vEnd;
    const CMTimeValue zero;
    auto place = [&](const CMTimeValue& start, const CMTimeValue& length, LONG* pLeft, LONG* pRight) {
      if (total == zero) {
        *pLeft = 0;
        *pRight = size.cx;
        return;
      }
      *pLeft = (start * size.cx) / total;
      *pRight = *pLeft + (length * size.cx) / total;
    };
    const LONG split = static_cast<int16_t>(static_cast<int16_t>(size.cy) * 2 / 3);
    RECT rcVideo{0, 0, 0, split}, rcAudio{0, split, 0, size.cy};
    place(vStart, vLength, &rcVideo.left, &rcVideo.right);
    place(aStart, aLength, &rcAudio.left, &rcAudio.right);
    result = pVideo->DrawThumbnailStrip(hdcMem, &rcVideo, bRebuild);
    if (result == CLIPERR_OK) result = pAudio->DrawWaveformStrip(hdcMem, &rcAudio, bRebuild);
  }
  if (result == CLIPERR_OK && pVideo && pVideo->GetPalette()) SetOverviewPalette(pVideo->GetPalette());
  SelectObject(hdcMem, hOld);
  DeleteDC(hdcMem);
  return result == CLIPERR_OK ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::DrawOverview(HDC hdc, const RECT* lprcDst, const RECT* lprcClip, BOOL bRebuild) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!hdc || !lprcDst) return CLIPERR_BADARG;
  if (!m_Overview.h &&
      BuildOverview(hdc, SIZE{lprcDst->right - lprcDst->left, lprcDst->bottom - lprcDst->top}, bRebuild) != CLIPERR_OK)
    return CLIPERR_FAILED;
  RECT area = *lprcDst;
  if (lprcClip) IntersectRect(&area, lprcDst, lprcClip);
  HPALETTE hOldPal = nullptr;
  if (m_OverviewPalette.h) {
    hOldPal = SelectPalette(hdc, static_cast<HPALETTE>(m_OverviewPalette.h), FALSE);
    RealizePalette(hdc);
  }
  int result = CLIPERR_FAILED;
  if (HDC hdcMem = CreateCompatibleDC(hdc)) {
    if (m_Overview.h) {
      HGDIOBJ hOld = SelectObject(hdcMem, m_Overview.h);
      BitBlt(hdc, area.left, area.top, area.right - area.left, area.bottom - area.top, hdcMem,
             area.left - lprcDst->left, area.top - lprcDst->top, SRCCOPY);
      SelectObject(hdcMem, hOld);
    }
    DeleteDC(hdcMem);
    result = CLIPERR_OK;
  }
  if (hOldPal) SelectPalette(hdc, hOldPal, FALSE);
  m_Overview.Reset();
  m_OverviewSize = SIZE{0, 0};
  return result;
}
