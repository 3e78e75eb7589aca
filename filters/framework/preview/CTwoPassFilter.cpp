/*
 * Collects the host's bands into m_pImage, runs the settings dialog over that image, then restarts
 * the bands for the filtering pass. m_bCollecting selects the pass: OnParameters sets it and
 * OnContinue clears it once the dialog has closed. ShowPreview reads the collected image and
 * writes a second one of equal size.
 */
#include "filters/framework/preview/CTwoPassFilter.h"

#include <algorithm>
#include <new>

#include "filters/framework/FilterMessage.h"
#include "platform/user/user.h"

int CTwoPassFilter::OnParameters() {
  if (!m_pRecord) return 0;
  m_bCollecting = TRUE;
  m_pImage.reset(new (std::nothrow) CFilterDib);
  if (!m_pImage) return 0;
  const Rect& f = m_pRecord->filterRect;
  return m_pImage->Create(f.right - f.left, f.bottom - f.top) ? 1 : 0;
}

void CTwoPassFilter::FilterBand() {
  FilterRecord& rec = *m_pRecord;
  if (rec.progressProc)
    rec.progressProc(rec.inRect.top - rec.filterRect.top, rec.filterRect.bottom - rec.filterRect.top);
  const int width = rec.filterRect.right - rec.filterRect.left;
  if (width <= 0 || rec.planes < 3 || !rec.inData || !rec.outData) return;
  FilterPixels(static_cast<const BYTE*>(rec.inData), static_cast<BYTE*>(rec.outData), width, rec.planes);
}

int CTwoPassFilter::OnContinue() {
  if (!m_pRecord) return 0;
  FilterRecord& rec = *m_pRecord;
  if (rec.abortProc && rec.abortProc()) return 0;
  // With m_bCollecting clear, the call filters the band just delivered; when NextRow finds no
  // further one, the empty rectangles end the pass.
  if (!m_bCollecting) {
    FilterBand();
    if (!NextRow()) {
      rec.inRect = Rect{0, 0, 0, 0};
      rec.outRect = Rect{0, 0, 0, 0};
    }
    return 1;
  }
  if (!m_pImage || !m_pImage->WriteRect(rec.inRect, rec.inData)) return 0;
  // A true result means more rows are to be collected, so the dialog below waits until the image
  // is complete.
  if (AdvanceRow(&rec)) return 1;
  if (!m_pPreview) m_pPreview.reset(new (std::nothrow) CFilterDib);
  if (!m_pPreview) return 0;
  const int answer = RunDialog();
  m_bCollecting = FALSE;
  if (answer != IDOK) return 0;
  return OnStart();
}

HWND CTwoPassFilter::HostWindow() const {
  if (!m_pRecord || !m_pRecord->platformData) return nullptr;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(*static_cast<const uint16_t*>(m_pRecord->platformData)));
}

BOOL CTwoPassFilter::ShowPreview(int x, int y, int viewWidth, int viewHeight) {
  if (!m_pImage || !m_pImage->Handle() || !m_pRecord || !m_pPreview) return TRUE;
  // Moving the frame with unchanged settings skips the arithmetic and just shifts the source
  // rectangle.
  if (PreviewStale()) {
    if (!m_pPreview->Handle() && !m_pPreview->Create(m_pImage->Width(), m_pImage->Height())) {
      FilterMessageBox("Cannot create preview image");
      return FALSE;
    }
    const BYTE* src = m_pImage->Lock();
    BYTE* dst = m_pPreview->Lock();
    if (src && dst) {
      const size_t stride = m_pImage->Stride();
      for (int row = 0; row < m_pImage->Height(); ++row)
        PreviewPixels(src + row * stride, dst + row * stride, m_pImage->Width());
    }
    if (dst) m_pPreview->Unlock();
    if (src) m_pImage->Unlock();
    PreviewComputed();
  }
  // Limiting the size first keeps the upper clamp bounds from going negative: with a 300 pixel
  // wide image and a 45 pixel view, x = 280 becomes 255; an image narrower than the view gets x =
  // 0.
  const int w = std::min(viewWidth, m_pImage->Width());
  const int h = std::min(viewHeight, m_pImage->Height());
  x = std::clamp(x, 0, m_pImage->Width() - w);
  y = std::clamp(y, 0, m_pImage->Height() - h);
  m_pPreview->SetSourceRect(RECT{x, y, x + w, y + h});
  m_pPreview->SetFirstDraw();
  return TRUE;
}

void CTwoPassFilter::FreeImages() {
  m_pImage.reset();
  m_pPreview.reset();
}
