#include "filters/fxluma/CBrightenFilter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "filters/framework/CFilterAboutDlg.h"
#include "filters/framework/FilterMessage.h"
#include "filters/fxluma/Brighten.h"
#include "filters/fxluma/CBrightenDlg.h"

void CBrightenFilter::LoadParameters(const void* block) {
  const auto* p = static_cast<const int16_t*>(block);
  std::memcpy(&m_nAmount, p, sizeof m_nAmount);
  std::memcpy(&m_nChannel, p + 1, sizeof m_nChannel);
}

void CBrightenFilter::StoreParameters(void* block) const {
  auto* p = static_cast<int16_t*>(block);
  std::memcpy(p, &m_nAmount, sizeof m_nAmount);
  std::memcpy(p + 1, &m_nChannel, sizeof m_nChannel);
}

void CBrightenFilter::OnAbout() { RunAboutBox(); }

int CBrightenFilter::OnParameters() {
  if (!m_pRecord) return 0;
  m_bCollecting = TRUE;
  m_pImage.reset(new (std::nothrow) CFilterDib);
  if (!m_pImage) return 0;
  const Rect& f = m_pRecord->filterRect;
  return m_pImage->Create(f.right - f.left, f.bottom - f.top) ? 1 : 0;
}

void CBrightenFilter::FilterBand() {
  FilterRecord& rec = *m_pRecord;
  if (rec.progressProc)
    rec.progressProc(rec.inRect.top - rec.filterRect.top, rec.filterRect.bottom - rec.filterRect.top);
  const int width = rec.filterRect.right - rec.filterRect.left;
  const int planes = rec.planes;
  if (width <= 0 || planes < 3 || !rec.inData || !rec.outData) return;
  const BrightenAdditions a = BrightenAdditionsFor(m_nAmount, m_nChannel);
  const auto* in = static_cast<const BYTE*>(rec.inData);
  auto* out = static_cast<BYTE*>(rec.outData);
  for (int x = 0; x < width; ++x, in += planes, out += planes) {
    out[0] = BrightenByte(in[0], a.red);
    out[1] = BrightenByte(in[1], a.green);
    out[2] = BrightenByte(in[2], a.blue);
    for (int p = 3; p < planes; ++p) out[p] = in[p];
  }
}

int CBrightenFilter::OnContinue() {
  if (!m_pRecord) return 0;
  FilterRecord& rec = *m_pRecord;
  if (rec.abortProc && rec.abortProc()) return 0;
  if (!m_bCollecting) {
    FilterBand();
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
  if (answer != IDOK) return 0;
  return OnStart();
}

int CBrightenFilter::RunDialog() {
  HWND parent = nullptr;
  if (m_pRecord->platformData)
    parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(*static_cast<const uint16_t*>(m_pRecord->platformData)));
  CBrightenDlg dlg(this, parent);
  dlg.m_nAmount = m_nAmount;
  dlg.m_nChannel = m_nChannel;
  const int answer = static_cast<int>(dlg.DoModal());
  if (answer == IDOK) {
    m_nAmount = dlg.m_nAmount;
    m_nChannel = dlg.m_nChannel;
  }
  return answer;
}

BOOL CBrightenFilter::UpdatePreview(int amount, int channel, int x, int y, int viewWidth, int viewHeight) {
  if (!m_pImage || !m_pImage->Handle() || !m_pRecord || !m_pPreview) return TRUE;
  if (amount != m_nLastAmount || channel != m_nLastChannel) {
    if (!m_pPreview->Handle() && !m_pPreview->Create(m_pImage->Width(), m_pImage->Height())) {
      FilterMessageBox("Cannot create preview image");
      return FALSE;
    }
    const BYTE* src = m_pImage->Lock();
    BYTE* dst = m_pPreview->Lock();
    if (src && dst) {
      // Display order: blue, green, red.
      const BrightenAdditions a = BrightenAdditionsFor(amount, channel);
      const size_t n = static_cast<size_t>(m_pImage->Height()) * m_pImage->Stride();
      const int stride = m_pImage->Stride();
      for (size_t row = 0; row < n; row += stride) {
        for (int i = 0; i < m_pImage->Width() * 3; i += 3) {
          dst[row + i] = BrightenByte(src[row + i], a.blue);
          dst[row + i + 1] = BrightenByte(src[row + i + 1], a.green);
          dst[row + i + 2] = BrightenByte(src[row + i + 2], a.red);
        }
      }
    }
    if (dst) m_pPreview->Unlock();
    if (src) m_pImage->Unlock();
    m_nLastAmount = static_cast<int16_t>(amount);
    m_nLastChannel = static_cast<int16_t>(channel);
  }
  const int w = std::min(viewWidth, m_pImage->Width());
  const int h = std::min(viewHeight, m_pImage->Height());
  x = std::clamp(x, 0, m_pImage->Width() - w);
  y = std::clamp(y, 0, m_pImage->Height() - h);
  m_pPreview->SetSourceRect(RECT{x, y, x + w, y + h});
  m_pPreview->SetFirstDraw();
  return TRUE;
}

void CBrightenFilter::FreeImages() {
  m_pImage.reset();
  m_pPreview.reset();
}
