/*
 * Keeps the amount and channel being edited in m_nAmount and m_nChannel, which the filter fills
 * before DoModal and reads back after Apply. Scroll and radio messages change these members, and
 * ComputePreview passes them to the filter. Both ways of closing release the images before the
 * dialog ends.
 */
#include "filters/fxluma/CBrightenDlg.h"

#include <cstdio>

#include "filters/fxluma/CBrightenFilter.h"

CBrightenDlg::CBrightenDlg(CBrightenFilter* filter, HWND parent)
    : CFilterPreviewDlg(filter, parent), m_pFilter(filter) {}

BOOL CBrightenDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND bar = ::GetDlgItem(m_hWnd, IDC_AMOUNT);
  ::SetScrollRange(bar, SB_CTL, -255, 255, FALSE);
  ::SetScrollPos(bar, SB_CTL, m_nAmount, TRUE);
  ShowPercent();
  // A channel outside 0 to 3 would select a button id outside the group, so it falls back to all
  // channels.
  if (m_nChannel < 0 || m_nChannel > 3) m_nChannel = 0;
  ::CheckRadioButton(m_hWnd, IDC_CHANNEL_ALL, IDC_CHANNEL_BLUE, IDC_CHANNEL_ALL + m_nChannel);
  InitViews();
  return TRUE;
}

void CBrightenDlg::ShowPercent() {
  char text[16];
  // Integer division truncates toward zero: 10 shows as 3, -128 as -50 and 255 as 100.
  std::snprintf(text, sizeof text, "%d", m_nAmount * 100 / 255);
  ::SetDlgItemText(m_hWnd, IDC_PERCENT, text);
}

void CBrightenDlg::OnScroll(UINT code, int pos) {
  HWND bar = ::GetDlgItem(m_hWnd, IDC_AMOUNT);
  int p = ::GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINEUP:
      p = p - 3 < -255 ? -255 : p - 3;
      break;
    case SB_LINEDOWN:
      // From 252 on, a step of 3 reaches or passes the end, so the position becomes 255; 251 still
      // moves to 254.
      p = p > 251 ? 255 : p + 3;
      break;
    case SB_PAGEUP:
      p = p - 25 < -255 ? -255 : p - 25;
      break;
    case SB_PAGEDOWN:
      p = p >= 230 ? 255 : p + 25;
      break;
    case SB_THUMBPOSITION:
      p = pos;
      break;
    default:
      break;
  }
  ::SetScrollPos(bar, SB_CTL, p, TRUE);
  m_nAmount = static_cast<int16_t>(p);
  ShowPercent();
}

BOOL CBrightenDlg::ComputePreview(int x, int y, int viewWidth, int viewHeight) {
  return m_pFilter->UpdatePreview(m_nAmount, m_nChannel, x, y, viewWidth, viewHeight);
}

void CBrightenDlg::OnOK() {
  ReleaseImages();
  EndDialog(IDOK);
}

void CBrightenDlg::OnCancel() {
  ReleaseImages();
  EndDialog(IDCANCEL);
}

LRESULT CBrightenDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(static_cast<uintptr_t>(HIWORD(lParam))) == ::GetDlgItem(m_hWnd, IDC_AMOUNT)) {
        // The low word is sign-extended because the range starts at -255; otherwise -200 would
        // arrive as 65336.
        OnScroll(static_cast<UINT>(wParam), static_cast<int16_t>(LOWORD(lParam)));
        return 0;
      }
      break;
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      if (id >= IDC_CHANNEL_ALL && id <= IDC_CHANNEL_BLUE) {
        m_nChannel = static_cast<int16_t>(id - IDC_CHANNEL_ALL);
        // Leaving the switch lets the base class see the radio button's command as well.
        break;
      }
      if (id == IDC_PREVIEW) {
        OnPreview();
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return CFilterPreviewDlg::WindowProc(message, wParam, lParam);
}
