// The brightness settings dialog (template 103): the amount on a scroll bar, the channel on four
// radio buttons, the collected image with a drag frame and the result preview beside it.
#pragma once

#include "filters/framework/preview/CFilterPreviewDlg.h"

class CBrightenFilter;

#define IDD_BRIGHTEN IDD_FILTERSETTINGS
#define IDC_AMOUNT 1003
#define IDC_PERCENT 1004
#define IDC_PREVIEW 1005
#define IDC_CHANNEL_ALL 1007
#define IDC_CHANNEL_BLUE 1010

class CBrightenDlg : public CFilterPreviewDlg {
 public:
  CBrightenDlg(CBrightenFilter* filter, HWND parent);

  BOOL OnInitDialog() override;

  int16_t m_nAmount = 10;
  int16_t m_nChannel = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL ComputePreview(int x, int y, int viewWidth, int viewHeight) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnScroll(UINT code, int pos);
  void ShowPercent();

  CBrightenFilter* m_pFilter;
};
