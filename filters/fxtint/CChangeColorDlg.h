// The change-colour settings dialog (template 103): three original-colour swatches picked from
// the image, three lists of new colours, the image with a drag frame and the result preview.
#pragma once

#include "filters/framework/preview/CFilterPreviewDlg.h"
#include "filters/fxtint/CColorComboBox.h"
#include "filters/fxtint/CColorSwatch.h"
#include "filters/fxtint/ChangeColor.h"

class CChangeColorFilter;

#define IDD_CHANGECOLOR IDD_FILTERSETTINGS
#define IDC_PREVIEW 1002
#define IDC_PICKCOLOR 1003
#define IDC_SWATCH1 1004
#define IDC_NEWCOLOR1 1007
#define IDC_PICKCURSOR 104

class CChangeColorDlg : public CFilterPreviewDlg {
 public:
  CChangeColorDlg(CChangeColorFilter* filter, HWND parent);

  BOOL OnInitDialog() override;

  ColorPairs m_colors = {};
  CColorSwatch m_swatch[3];
  CColorComboBox m_list[3];
  HCURSOR m_hPickCursor = nullptr;
  BOOL m_bPicking = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL ComputePreview(int x, int y, int viewWidth, int viewHeight) override;

 private:
  int SelectedSwatch() const;
  void StartPicking();
  void OnSwatchClick(int id);
  void PickAt(POINT pt);
  void OnPreviewAndStopPicking();

  CChangeColorFilter* m_pFilter;
};
