// The base of the settings dialogs of the two-pass filters: the collected image (id 1100) and the
// result preview (id 1101) in place of their placeholders (1000, 1001), the drag frame over the
// image, and the result preview updated for the frame's place.
#pragma once

#include "filters/framework/preview/CPreviewWnd.h"
#include "filters/framework/preview/CTwoPassFilter.h"
#include "platform/mfc/dialog.h"

#define IDD_FILTERSETTINGS 103
#define IDC_IMAGEHOLDER 1000
#define IDC_RESULTHOLDER 1001
#define IDC_IMAGEVIEW 1100
#define IDC_RESULTVIEW 1101
#define IDI_FILTER 101

class CFilterPreviewDlg : public CDialog {
 public:
  CFilterPreviewDlg(CTwoPassFilter* filter, HWND parent);

  CPreviewWnd m_wndImage;
  CPreviewWnd m_wndResult;
  RECT m_rcFrame = {0, 0, 0, 0};

 protected:
  // The views over their placeholders: the collected image with red and blue exchanged for
  // display, and the result preview; the frame is the result view's size at (0, 0), not drawn.
  void InitViews();
  // The result preview for (x, y), repainted.
  void UpdateResult(int x, int y);
  // Preview: the result for the frame's top-left, and the frame drawn when the result view is
  // smaller than the image.
  void OnPreview();
  // The views stop showing the images, then the filter frees them.
  void ReleaseImages();
  // The filter's preview with the dialog's settings for (x, y) and the result view's size.
  virtual BOOL ComputePreview(int x, int y, int viewWidth, int viewHeight) = 0;

  // The end of a frame drag moves the result preview.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL PlaceView(CPreviewWnd& view, int holder, UINT id);

  CTwoPassFilter* m_pTwoPass;
};
