// The change-colour settings dialog (template 103): three original-colour swatches picked from
// the image, three lists of new colours, the image with a drag frame and the result preview.
#pragma once

#include "filters/framework/preview/CPreviewWnd.h"
#include "filters/fxtint/CColorComboBox.h"
#include "filters/fxtint/CColorSwatch.h"
#include "filters/fxtint/ChangeColor.h"
#include "platform/mfc/dialog.h"

class CChangeColorFilter;

#define IDD_CHANGECOLOR 103
#define IDC_IMAGEHOLDER 1000
#define IDC_RESULTHOLDER 1001
#define IDC_PREVIEW 1002
#define IDC_PICKCOLOR 1003
#define IDC_SWATCH1 1004
#define IDC_NEWCOLOR1 1007
#define IDC_IMAGEVIEW 1100
#define IDC_RESULTVIEW 1101
#define IDC_PICKCURSOR 104

class CChangeColorDlg : public CDialog {
 public:
  CChangeColorDlg(CChangeColorFilter* filter, HWND parent);

  BOOL OnInitDialog() override;

  ColorPairs m_colors = {};
  CPreviewWnd m_wndImage;
  CPreviewWnd m_wndResult;
  CColorSwatch m_swatch[3];
  CColorComboBox m_list[3];
  RECT m_rcFrame = {0, 0, 0, 0};
  HCURSOR m_hPickCursor = nullptr;
  BOOL m_bPicking = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int SelectedSwatch() const;
  void StartPicking();
  void OnSwatchClick(int id);
  void OnPreviewNotify(WPARAM id, LPARAM lParam);
  void PickAt(POINT pt);
  void OnPreview();
  void UpdateResult(int x, int y);
  BOOL PlaceView(CPreviewWnd& view, int holder, UINT id);

  CChangeColorFilter* m_pFilter;
};
