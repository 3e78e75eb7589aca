/*
 * Applies the brightness additions to the host's rows and to the dialog's preview rows. The saved
 * settings, those requested for the preview and those last computed are held apart, so trying
 * values in the dialog doesn't alter the real pass.
 */
#include "filters/fxluma/CBrightenFilter.h"

#include <cstring>

#include "filters/framework/CFilterAboutDlg.h"
#include "filters/fxluma/CBrightenDlg.h"

void CBrightenFilter::LoadParameters(const void* block) {
  // The block holds two consecutive 16-bit values, the amount at byte 0 and the channel at byte 2;
  // StoreParameters must keep the same layout.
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

void CBrightenFilter::FilterPixels(const BYTE* in, BYTE* out, int width, int planes) {
  const BrightenAdditions a = BrightenAdditionsFor(m_nAmount, m_nChannel);
  ForEachPixel(in, out, width, planes, [&a](const BYTE* i, BYTE* o) {
    o[0] = BrightenByte(i[0], a.red);
    o[1] = BrightenByte(i[1], a.green);
    o[2] = BrightenByte(i[2], a.blue);
  });
}

int CBrightenFilter::RunDialog() {
  CBrightenDlg dlg(this, HostWindow());
  dlg.m_nAmount = m_nAmount;
  dlg.m_nChannel = m_nChannel;
  const int answer = static_cast<int>(dlg.DoModal());
  // Settings are taken over on Apply alone, so Cancel leaves the earlier ones in place.
  if (answer == IDOK) {
    m_nAmount = dlg.m_nAmount;
    m_nChannel = dlg.m_nChannel;
  }
  return answer;
}

BOOL CBrightenFilter::UpdatePreview(int amount, int channel, int x, int y, int viewWidth, int viewHeight) {
  // The request must be stored first, since ShowPreview calls PreviewStale and PreviewPixels,
  // which read it.
  m_nPreviewAmount = static_cast<int16_t>(amount);
  m_nPreviewChannel = static_cast<int16_t>(channel);
  return ShowPreview(x, y, viewWidth, viewHeight);
}

bool CBrightenFilter::PreviewStale() const {
  // The last channel starts at -1, a value the dialog doesn't produce, so its first request counts
  // as stale.
  return m_nPreviewAmount != m_nLastAmount || m_nPreviewChannel != m_nLastChannel;
}

// Display order: blue, green, red.
void CBrightenFilter::PreviewPixels(const BYTE* src, BYTE* dst, int width) {
  const BrightenAdditions a = BrightenAdditionsFor(m_nPreviewAmount, m_nPreviewChannel);
  ForEachPixel(src, dst, width, 3, [&a](const BYTE* i, BYTE* o) {
    o[0] = BrightenByte(i[0], a.blue);
    o[1] = BrightenByte(i[1], a.green);
    o[2] = BrightenByte(i[2], a.red);
  });
}

void CBrightenFilter::PreviewComputed() {
  m_nLastAmount = m_nPreviewAmount;
  m_nLastChannel = m_nPreviewChannel;
}
