// The two-pass scheme of the filters with a settings dialog. When the host asks for the dialog
// (selector 1), the bands are first collected into an image while only row 0 goes back unchanged;
// after the last row the dialog runs with that image and a result preview, and on Apply the bands
// restart for the real pass. Without the dialog the filter works at once with its saved settings.
// Each filter brings its own parameters, row arithmetic, dialog and preview arithmetic.
#pragma once

#include <memory>

#include "filters/framework/CPlugInFilter.h"
#include "filters/framework/preview/CFilterDib.h"

class CTwoPassFilter : public CPlugInFilter {
 public:
  int OnParameters() override;
  int OnContinue() override;

  // Recomputes the result preview when PreviewStale(), then points it at the frame's top-left
  // (x, y), moved inside the image, for a result view of viewWidth x viewHeight. FALSE when the
  // preview image could not be made ("Cannot create preview image").
  BOOL ShowPreview(int x, int y, int viewWidth, int viewHeight);
  void FreeImages();

  BOOL m_bCollecting = FALSE;
  std::unique_ptr<CFilterDib> m_pImage;    // the collected image
  std::unique_ptr<CFilterDib> m_pPreview;  // the result preview image

 protected:
  // One band row of `width` pixels of `planes` bytes (red, green, blue first) from in to out.
  virtual void FilterPixels(const BYTE* in, BYTE* out, int width, int planes) = 0;
  // The settings dialog: IDOK after Apply (the settings taken), anything else for Cancel.
  virtual int RunDialog() = 0;
  // Whether the preview's settings differ from those it was last computed for.
  virtual bool PreviewStale() const = 0;
  // One preview row from the collected image, both in display order (blue, green, red).
  virtual void PreviewPixels(const BYTE* src, BYTE* dst, int width) = 0;
  // The preview now shows the current settings.
  virtual void PreviewComputed() = 0;

  // The host's window, from the 16-bit handle platformData points to.
  HWND HostWindow() const;

  // f(in, out) on the first three bytes of each of `width` pixels of `step` bytes; the bytes behind
  // them are copied.
  template <typename F>
  static void ForEachPixel(const BYTE* in, BYTE* out, int width, int step, F f) {
    for (int x = 0; x < width; ++x, in += step, out += step) {
      f(in, out);
      for (int p = 3; p < step; ++p) out[p] = in[p];
    }
  }

 private:
  void FilterBand();
};
