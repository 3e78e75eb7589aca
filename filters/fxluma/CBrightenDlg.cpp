#include "filters/fxluma/CBrightenDlg.h"

#include <cstdio>

#include "filters/fxluma/CBrightenFilter.h"

CBrightenDlg::CBrightenDlg(CBrightenFilter* filter, HWND parent)
    : CDialog(IDD_BRIGHTEN, parent ? CWnd::FromHandle(parent) : nullptr), m_pFilter(filter) {}

BOOL CBrightenDlg::PlaceView(CPreviewWnd& view, int holder, UINT id) {
  HWND h = ::GetDlgItem(m_hWnd, holder);
  if (!h) return FALSE;
  RECT r;
  ::GetWindowRect(h, &r);
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.right));
  ::ShowWindow(h, SW_HIDE);
  return view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, id, r, this);
}

BOOL CBrightenDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND bar = ::GetDlgItem(m_hWnd, IDC_AMOUNT);
  ::SetScrollRange(bar, SB_CTL, -255, 255, FALSE);
  ::SetScrollPos(bar, SB_CTL, m_nAmount, TRUE);
  ShowPercent();
  if (m_nChannel < 0 || m_nChannel > 3) m_nChannel = 0;
  ::CheckRadioButton(m_hWnd, IDC_CHANNEL_ALL, IDC_CHANNEL_BLUE, IDC_CHANNEL_ALL + m_nChannel);
  PlaceView(m_wndImage, IDC_IMAGEHOLDER, IDC_IMAGEVIEW);
  if (m_pFilter && m_pFilter->m_pImage) {
    m_pFilter->m_pImage->SwapRedBlue();
    m_wndImage.SetDib(m_pFilter->m_pImage.get());
  }
  PlaceView(m_wndResult, IDC_RESULTHOLDER, IDC_RESULTVIEW);
  if (m_pFilter && m_pFilter->m_pPreview) m_wndResult.SetDib(m_pFilter->m_pPreview.get());
  RECT view{0, 0, 0, 0};
  if (m_wndResult.m_hWnd) ::GetClientRect(m_wndResult.m_hWnd, &view);
  m_rcFrame = RECT{0, 0, view.right, view.bottom};
  return TRUE;
}

void CBrightenDlg::ShowPercent() {
  char text[16];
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

void CBrightenDlg::UpdateResult(int x, int y) {
  if (!m_pFilter || !m_wndResult.m_hWnd) return;
  RECT view;
  ::GetClientRect(m_wndResult.m_hWnd, &view);
  if (!m_pFilter->UpdatePreview(m_nAmount, m_nChannel, x, y, view.right, view.bottom)) return;
  ::InvalidateRect(m_wndResult.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_wndResult.m_hWnd);
}

void CBrightenDlg::OnPreview() {
  UpdateResult(m_rcFrame.left, m_rcFrame.top);
  if (!m_pFilter || !m_pFilter->m_pImage) return;
  const int w = m_rcFrame.right - m_rcFrame.left;
  const int h = m_rcFrame.bottom - m_rcFrame.top;
  if (w < m_pFilter->m_pImage->Width() || h < m_pFilter->m_pImage->Height()) m_wndImage.MoveFrame(m_rcFrame);
}

// The views stop showing the images before the filter frees them.
void CBrightenDlg::ReleaseImages() {
  m_wndImage.SetDib(nullptr);
  m_wndResult.SetDib(nullptr);
  if (m_pFilter) m_pFilter->FreeImages();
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
        OnScroll(static_cast<UINT>(wParam), static_cast<int16_t>(LOWORD(lParam)));
        return 0;
      }
      break;
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      if (id >= IDC_CHANNEL_ALL && id <= IDC_CHANNEL_BLUE) {
        m_nChannel = static_cast<int16_t>(id - IDC_CHANNEL_ALL);
        break;
      }
      if (id == IDC_PREVIEW) {
        OnPreview();
        return 0;
      }
      break;
    }
    case WM_PREVIEWNOTIFY:
      if (wParam == IDC_IMAGEVIEW && HIWORD(lParam) == PREVIEW_DRAGEND) {
        m_rcFrame = m_wndImage.Frame();
        UpdateResult(m_rcFrame.left, m_rcFrame.top);
      }
      return 0;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
