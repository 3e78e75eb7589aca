#include "filters/fxtint/CChangeColorFilter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "filters/framework/FilterMessage.h"
#include "filters/fxtint/CChangeColorDlg.h"

void CChangeColorFilter::LoadParameters(const void* block) { std::memcpy(&m_colors, block, sizeof m_colors); }

void CChangeColorFilter::StoreParameters(void* block) const { std::memcpy(block, &m_colors, sizeof m_colors); }

int CChangeColorFilter::OnParameters() {
  if (!m_pRecord) return 0;
  m_bCollecting = TRUE;
  m_pImage.reset(new (std::nothrow) CFilterDib);
  if (!m_pImage) return 0;
  const Rect& f = m_pRecord->filterRect;
  return m_pImage->Create(f.right - f.left, f.bottom - f.top) ? 1 : 0;
}

void CChangeColorFilter::FilterRow() {
  FilterRecord& rec = *m_pRecord;
  if (rec.progressProc)
    rec.progressProc(rec.inRect.top - rec.filterRect.top, rec.filterRect.bottom - rec.filterRect.top);
  const int width = rec.filterRect.right - rec.filterRect.left;
  const int planes = rec.planes;
  if (width <= 0 || planes < 3 || !rec.inData || !rec.outData) return;
  const auto* in = static_cast<const BYTE*>(rec.inData);
  auto* out = static_cast<BYTE*>(rec.outData);
  for (int x = 0; x < width; ++x, in += planes, out += planes) {
    const COLORREF c = ChangeColorLookup(m_colors, RGB(in[0], in[1], in[2]));
    out[0] = GetRValue(c);
    out[1] = GetGValue(c);
    out[2] = GetBValue(c);
    for (int p = 3; p < planes; ++p) out[p] = in[p];
  }
}

int CChangeColorFilter::OnContinue() {
  if (!m_pRecord) return 0;
  FilterRecord& rec = *m_pRecord;
  if (rec.abortProc && rec.abortProc()) return 0;
  if (!m_bCollecting) {
    FilterRow();
    if (!NextRow()) {
      rec.inRect = Rect{0, 0, 0, 0};
      rec.outRect = Rect{0, 0, 0, 0};
    }
    return 1;
  }
  if (!m_pImage || !m_pImage->WriteRect(rec.inRect, rec.inData)) return 0;
  if (AdvanceRow(&rec)) return 1;
  if (!m_pPreview) m_pPreview.reset(new (std::nothrow) CFilterDib);
  if (!m_pPreview) return 0;
  const int answer = RunDialog();
  m_bCollecting = FALSE;
  if (answer != 1) return 0;
  return OnStart();
}

int CChangeColorFilter::RunDialog() {
  HWND parent = nullptr;
  if (m_pRecord->platformData)
    parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(*static_cast<const uint16_t*>(m_pRecord->platformData)));
  CChangeColorDlg dlg(this, parent);
  dlg.m_colors = m_colors;
  if (dlg.DoModal() != IDOK) return 0;
  m_colors = dlg.m_colors;
  return 1;
}

BOOL CChangeColorFilter::UpdatePreview(const ColorPairs& pairs, int x, int y, int viewWidth, int viewHeight) {
  if (!m_pImage || !m_pImage->Handle() || !m_pRecord || !m_pPreview) return TRUE;
  if (!m_bComputed || std::memcmp(&pairs, &m_lastColors, sizeof pairs) != 0) {
    if (!m_pPreview->Handle() && !m_pPreview->Create(m_pImage->Width(), m_pImage->Height())) {
      FilterMessageBox("Cannot create preview image");
      return FALSE;
    }
    const BYTE* src = m_pImage->Lock();
    BYTE* dst = m_pPreview->Lock();
    if (src && dst) {
      // Display order: blue, green, red. The preview takes the same pair as the run.
      const int stride = m_pImage->Stride();
      for (int row = 0; row < m_pImage->Height(); ++row) {
        const BYTE* s = src + static_cast<size_t>(row) * stride;
        BYTE* d = dst + static_cast<size_t>(row) * stride;
        for (int i = 0; i < m_pImage->Width() * 3; i += 3) {
          const COLORREF c = ChangeColorLookup(pairs, RGB(s[i + 2], s[i + 1], s[i]));
          d[i] = GetBValue(c);
          d[i + 1] = GetGValue(c);
          d[i + 2] = GetRValue(c);
        }
      }
    }
    if (dst) m_pPreview->Unlock();
    if (src) m_pImage->Unlock();
    m_lastColors = pairs;
    m_bComputed = TRUE;
  }
  const int w = std::min(viewWidth, m_pImage->Width());
  const int h = std::min(viewHeight, m_pImage->Height());
  x = std::clamp(x, 0, m_pImage->Width() - w);
  y = std::clamp(y, 0, m_pImage->Height() - h);
  m_pPreview->SetSourceRect(RECT{x, y, x + w, y + h});
  m_pPreview->SetFirstDraw();
  return TRUE;
}

void CChangeColorFilter::FreeImages() {
  m_pImage.reset();
  m_pPreview.reset();
}
