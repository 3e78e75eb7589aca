// The brightness settings dialog (template 103): the amount on a scroll bar, the channel on four
// radio buttons, the collected image with a drag frame and the result preview beside it.
#pragma once

#include "filters/framework/preview/CPreviewWnd.h"
#include "platform/mfc/dialog.h"

class CBrightenFilter;

#define IDD_BRIGHTEN 103
#define IDC_IMAGEHOLDER 1000
#define IDC_RESULTHOLDER 1001
#define IDC_AMOUNT 1003
#define IDC_PERCENT 1004
#define IDC_PREVIEW 1005
#define IDC_CHANNEL_ALL 1007
#define IDC_CHANNEL_BLUE 1010
#define IDC_IMAGEVIEW 1100
#define IDC_RESULTVIEW 1101

class CBrightenDlg : public CDialog {
 public:
  CBrightenDlg(CBrightenFilter* filter, HWND parent);

  BOOL OnInitDialog() override;

  int16_t m_nAmount = 10;
  int16_t m_nChannel = 0;
  CPreviewWnd m_wndImage;
  CPreviewWnd m_wndResult;
  RECT m_rcFrame = {0, 0, 0, 0};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnScroll(UINT code, int pos);
  void OnPreview();
  void UpdateResult(int x, int y);
  void ShowPercent();
  void ReleaseImages();
  BOOL PlaceView(CPreviewWnd& view, int holder, UINT id);

  CBrightenFilter* m_pFilter;
};
