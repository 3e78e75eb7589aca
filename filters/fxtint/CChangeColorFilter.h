// Change colour: up to three exact colours replaced by three others, with the two-pass scheme of
// the brightness filter (collect, settings dialog with a preview, filter).
#pragma once

#include <memory>

#include "filters/framework/CPlugInFilter.h"
#include "filters/framework/preview/CFilterDib.h"
#include "filters/fxtint/ChangeColor.h"

class CChangeColorFilter : public CPlugInFilter {
 public:
  int OnParameters() override;
  int OnContinue() override;
  void LoadParameters(const void* block) override;
  void StoreParameters(void* block) const override;

  // The result preview of the pairs for the frame's top-left (x, y) and the result view's size.
  BOOL UpdatePreview(const ColorPairs& pairs, int x, int y, int viewWidth, int viewHeight);
  void FreeImages();

  ColorPairs m_colors = {{0x0000FF, 0x00FF00, 0xFF0000}, {0x0000FF, 0x00FF00, 0xFF0000}};
  BOOL m_bCollecting = FALSE;
  std::unique_ptr<CFilterDib> m_pImage;
  std::unique_ptr<CFilterDib> m_pPreview;
  ColorPairs m_lastColors = {{0, 0, 0}, {0, 0, 0}};
  BOOL m_bComputed = FALSE;

 private:
  void FilterRow();
  int RunDialog();
};
