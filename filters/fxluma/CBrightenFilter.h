// Brighten: adds a signed amount to one or all colour channels, clamped to 0 ... 255. With the
// dialog it first collects the image, shows the settings with a preview, then filters in a second
// pass.
#pragma once

#include <memory>

#include "filters/framework/CPlugInFilter.h"
#include "filters/framework/preview/CFilterDib.h"

class CBrightenFilter : public CPlugInFilter {
 public:
  int OnParameters() override;
  int OnContinue() override;
  void OnAbout() override;
  void LoadParameters(const void* block) override;
  void StoreParameters(void* block) const override;

  // The result preview of amount and channel for the frame's top-left (x, y) and the result view's size; FALSE when
  // the preview image could not be made.
  BOOL UpdatePreview(int amount, int channel, int x, int y, int viewWidth, int viewHeight);
  void FreeImages();

  int16_t m_nAmount = 10;
  int16_t m_nChannel = 0;
  BOOL m_bCollecting = FALSE;
  std::unique_ptr<CFilterDib> m_pImage;
  std::unique_ptr<CFilterDib> m_pPreview;
  int16_t m_nLastAmount = -1;
  int16_t m_nLastChannel = -1;
  BOOL m_bRecompute = FALSE;

 private:
  void FilterBand();
  int RunDialog();
};
