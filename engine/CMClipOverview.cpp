// The overview members of CMClip: the first video stream's thumbnail strip above the first audio
// stream's waveform, each placed along the clip's time.
#include <memory>
#include <new>
#include <vector>

#include "engine/CMAudioStream.h"
#include "engine/CMClip.h"
#include "engine/CMVideoStream.h"

// Leaves the palette in place. The null pointer is what makes DrawOverview build the picture
// again.
void CMClip::DropOverviewBitmap() {
  delete m_pOverview;
  m_pOverview = nullptr;
  m_OverviewSize = CSize(0, 0);
}

void CMClip::DeleteOverview() {
  DropOverviewBitmap();
  delete m_pOverviewPalette;
  m_pOverviewPalette = nullptr;
}

// The old palette goes first, so after a failure there is none and the overview is drawn without
// one. For the same reason pPalette must not be the clip's own overview palette.
int CMClip::SetOverviewPalette(CPalette* pPalette) {
  delete m_pOverviewPalette;
  m_pOverviewPalette = nullptr;
  if (!pPalette) return CLIPERR_FAILED;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 256;
  // Only a palette with all 256 entries is accepted; a 16-colour one fails here.
  if (pPalette->GetPaletteEntries(0, 256, pal->palPalEntry) != 256) return CLIPERR_FAILED;
  auto copy = std::unique_ptr<CPalette>(new (std::nothrow) CPalette);
  if (!copy || !copy->CreatePalette(pal)) return CLIPERR_FAILED;
  m_pOverviewPalette = copy.release();
  return CLIPERR_OK;
}

// Renders into a new bitmap of the given size. A clip with neither video nor audio gives
// CLIPERR_OK and no bitmap. When drawing a strip fails, the bitmap stays and the caller has to
// drop it, as DrawOverview does.
int CMClip::BuildOverview(CDC* pDC, CSize size, BOOL bRebuild) {
  DeleteOverview();
  CMVideoStream* pVideo = nullptr;
  CMAudioStream* pAudio = nullptr;
  for (int i = 0; i < m_Streams.GetSize(); ++i) {
    CMStream* pStream = StreamAt(i);
    if (!pStream) return CLIPERR_FAILED;
    AVISTREAMINFO info{};
    if (pStream->GetStreamInfo(&info) != CLIPERR_OK) continue;
    // The cast relies on OpenFile and AddStream, which pick the object's class by the same stream
    // type.
    if (info.fccType == streamtypeVIDEO && !pVideo) pVideo = static_cast<CMVideoStream*>(pStream);
    if (info.fccType == streamtypeAUDIO && !pAudio) pAudio = static_cast<CMAudioStream*>(pStream);
  }
  if (!pVideo && !pAudio) return CLIPERR_OK;
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return CLIPERR_FAILED;
  m_pOverview = new (std::nothrow) CBitmap;
  if (!m_pOverview) return CLIPERR_NOMEMORY;
  if (!m_pOverview->CreateCompatibleBitmap(pDC, size.cx, size.cy)) {
    DeleteOverview();
    return CLIPERR_FAILED;
  }
  m_OverviewSize = size;
  CBitmap* pOld = dcMem.SelectObject(m_pOverview);
  // White remains visible where a strip does not cover its part of the time.
  dcMem.PatBlt(0, 0, size.cx, size.cy, WHITENESS);
  CRect whole(0, 0, size.cx, size.cy);
  int result = CLIPERR_OK;
  if (!pVideo) {
    result = pAudio->DrawWaveformStrip(&dcMem, &whole, bRebuild);
  } else if (!pAudio) {
    result = pVideo->DrawThumbnailStrip(&dcMem, &whole, bRebuild);
  } else {
    // Each strip spans its stream's part of the clip's time.
    auto span = [](CMStream* p, CMTimeValue* pStart, CMTimeValue* pLength) {
      // Start and length are counted in the stream's own samples; multiplying by the sample time
      // makes video and audio comparable.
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
    // Maps time to pixels. With a width of 300, video from 0 to 10 s and audio from 5 to 15 s, the
    // total is 15 s: audio starts at 5 * 300 / 15 = 100 and is 200 wide.
    auto place = [&](const CMTimeValue& start, const CMTimeValue& length, LONG* pLeft, LONG* pRight) {
      // Avoids a division by zero when both streams are empty.
      if (total == zero) {
        *pLeft = 0;
        *pRight = size.cx;
        return;
      }
      *pLeft = (start * size.cx) / total;
      *pRight = *pLeft + (length * size.cx) / total;
    };
    // The video gets the upper two thirds, rounded down: a height of 100 splits at 66.
    const LONG split = static_cast<int16_t>(static_cast<int16_t>(size.cy) * 2 / 3);
    CRect rcVideo(0, 0, 0, split), rcAudio(0, split, 0, size.cy);
    place(vStart, vLength, &rcVideo.left, &rcVideo.right);
    place(aStart, aLength, &rcAudio.left, &rcAudio.right);
    result = pVideo->DrawThumbnailStrip(&dcMem, &rcVideo, bRebuild);
    if (result == CLIPERR_OK) result = pAudio->DrawWaveformStrip(&dcMem, &rcAudio, bRebuild);
  }
  // A failed palette copy is ignored; the picture is kept.
  if (result == CLIPERR_OK && pVideo && pVideo->GetPalette()) SetOverviewPalette(pVideo->GetPalette());
  // A bitmap can be selected into only one device context at a time, and DrawOverview selects this
  // one into another.
  dcMem.SelectObject(pOld);
  return result == CLIPERR_OK ? CLIPERR_OK : CLIPERR_FAILED;
}

int CMClip::DrawOverview(CDC* pDC, const CRect* lprcDst, const CRect* lprcClip, BOOL bRebuild) {
  if (!m_bOpen) return CLIPERR_NOTOPEN;
  if (!pDC || !lprcDst) return CLIPERR_BADARG;
  // A bitmap left by an earlier BuildOverview call is used as it is, at the size it was built
  // with.
  if (!m_pOverview && BuildOverview(pDC, lprcDst->Size(), bRebuild) != CLIPERR_OK) {
    DropOverviewBitmap();  // a half-made picture is not shown at the next draw either
    return CLIPERR_FAILED;
  }
  CRect area = *lprcDst;
  if (lprcClip) area.IntersectRect(lprcDst, lprcClip);
  CPalette* pOldPalette = nullptr;
  if (m_pOverviewPalette) {
    pOldPalette = pDC->SelectPalette(m_pOverviewPalette, FALSE);
    pDC->RealizePalette();
  }
  int result = CLIPERR_FAILED;
  CDC dcMem;
  if (dcMem.CreateCompatibleDC(pDC)) {
    if (m_pOverview) {
      CBitmap* pOld = dcMem.SelectObject(m_pOverview);
      // The source offset keeps the picture aligned under a clip: with the destination at x = 10
      // and the clip starting at 50, copying begins at column 40.
      pDC->BitBlt(area.left, area.top, area.Width(), area.Height(), &dcMem, area.left - lprcDst->left,
                  area.top - lprcDst->top, SRCCOPY);
      dcMem.SelectObject(pOld);
    }
    dcMem.DeleteDC();
    // Also reached without a bitmap, so drawing a clip that has no streams succeeds and paints
    // nothing.
    result = CLIPERR_OK;
  }
  if (pOldPalette) pDC->SelectPalette(pOldPalette, FALSE);
  DropOverviewBitmap();  // rendered again at every draw
  return result;
}
