/*
 * Replaces exact colours through ChangeColorLookup, using m_colors for the real pass and
 * m_previewColors for the preview. UpdatePreview stores the requested pairs before ShowPreview
 * compares them with the last computed ones.
 */
#include "filters/fxtint/CChangeColorFilter.h"

#include <cstring>

#include "filters/fxtint/CChangeColorDlg.h"

// The parameter block is a plain byte image of ColorPairs, so changing that type changes the saved
// format.
void CChangeColorFilter::LoadParameters(const void* block) { std::memcpy(&m_colors, block, sizeof m_colors); }

void CChangeColorFilter::StoreParameters(void* block) const { std::memcpy(block, &m_colors, sizeof m_colors); }

void CChangeColorFilter::FilterPixels(const BYTE* in, BYTE* out, int width, int planes) {
  ForEachPixel(in, out, width, planes, [this](const BYTE* i, BYTE* o) {
    const COLORREF c = ChangeColorLookup(m_colors, RGB(i[0], i[1], i[2]));
    o[0] = GetRValue(c);
    o[1] = GetGValue(c);
    o[2] = GetBValue(c);
  });
}

int CChangeColorFilter::RunDialog() {
  CChangeColorDlg dlg(this, HostWindow());
  dlg.m_colors = m_colors;
  // Every answer other than IDOK is reported as Cancel and leaves m_colors untouched.
  if (dlg.DoModal() != IDOK) return IDCANCEL;
  m_colors = dlg.m_colors;
  return IDOK;
}

BOOL CChangeColorFilter::UpdatePreview(const ColorPairs& pairs, int x, int y, int viewWidth, int viewHeight) {
  m_previewColors = pairs;
  return ShowPreview(x, y, viewWidth, viewHeight);
}

bool CChangeColorFilter::PreviewStale() const {
  // m_bComputed forces the first computation even if the requested pairs equal the initial
  // all-black m_lastColors.
  return !m_bComputed || std::memcmp(&m_previewColors, &m_lastColors, sizeof m_lastColors) != 0;
}

// Display order: blue, green, red. The preview takes the same pair as the run.
void CChangeColorFilter::PreviewPixels(const BYTE* src, BYTE* dst, int width) {
  ForEachPixel(src, dst, width, 3, [this](const BYTE* i, BYTE* o) {
    // The bytes are swapped into red, green, blue for the lookup and swapped back when written.
    const COLORREF c = ChangeColorLookup(m_previewColors, RGB(i[2], i[1], i[0]));
    o[0] = GetBValue(c);
    o[1] = GetGValue(c);
    o[2] = GetRValue(c);
  });
}

void CChangeColorFilter::PreviewComputed() {
  m_lastColors = m_previewColors;
  m_bComputed = TRUE;
}
