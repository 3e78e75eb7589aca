// Change colour: up to three exact colours replaced by three others, with the two-pass scheme of
// the brightness filter (collect, settings dialog with a preview, filter).
#pragma once

#include "filters/framework/preview/CTwoPassFilter.h"
#include "filters/fxtint/ChangeColor.h"

class CChangeColorFilter : public CTwoPassFilter {
 public:
  void LoadParameters(const void* block) override;
  void StoreParameters(void* block) const override;

  // The result preview of the pairs for the frame's top-left (x, y) and the result view's size.
  BOOL UpdatePreview(const ColorPairs& pairs, int x, int y, int viewWidth, int viewHeight);

  ColorPairs m_colors = {{0x0000FF, 0x00FF00, 0xFF0000}, {0x0000FF, 0x00FF00, 0xFF0000}};
  ColorPairs m_lastColors = {{0, 0, 0}, {0, 0, 0}};
  BOOL m_bComputed = FALSE;

 protected:
  void FilterPixels(const BYTE* in, BYTE* out, int width, int planes) override;
  int RunDialog() override;
  bool PreviewStale() const override;
  void PreviewPixels(const BYTE* src, BYTE* dst, int width) override;
  void PreviewComputed() override;

 private:
  ColorPairs m_previewColors = {};  // the pairs the preview is asked for
};
