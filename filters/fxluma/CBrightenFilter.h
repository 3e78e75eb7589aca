// Brighten: adds a signed amount to one or all colour channels, clamped to 0 ... 255. With the
// dialog it first collects the image, shows the settings with a preview, then filters in a second
// pass.
#pragma once

#include "filters/framework/preview/CTwoPassFilter.h"
#include "filters/fxluma/Brighten.h"

class CBrightenFilter : public CTwoPassFilter {
 public:
  void OnAbout() override;
  void LoadParameters(const void* block) override;
  void StoreParameters(void* block) const override;

  // The result preview of amount and channel for the frame's top-left (x, y) and the result view's size; FALSE when
  // the preview image could not be made.
  BOOL UpdatePreview(int amount, int channel, int x, int y, int viewWidth, int viewHeight);

  int16_t m_nAmount = 10;
  int16_t m_nChannel = 0;
  int16_t m_nLastAmount = -1;
  int16_t m_nLastChannel = -1;
  BOOL m_bRecompute = FALSE;

 protected:
  void FilterPixels(const BYTE* in, BYTE* out, int width, int planes) override;
  int RunDialog() override;
  bool PreviewStale() const override;
  void PreviewPixels(const BYTE* src, BYTE* dst, int width) override;
  void PreviewComputed() override;

 private:
  // The settings the preview is asked for.
  int16_t m_nPreviewAmount = 0;
  int16_t m_nPreviewChannel = 0;
};
