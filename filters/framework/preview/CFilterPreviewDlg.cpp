/*
 * Connects a two-pass filter's images with two preview windows in a dialog. InitViews places the
 * windows and attaches the images; after that, OnPreview or the end of a frame drag leads to
 * UpdateResult, which has the derived class compute the preview and then repaints it. The windows
 * borrow their images from the filter.
 */
#include "filters/framework/preview/CFilterPreviewDlg.h"

CFilterPreviewDlg::CFilterPreviewDlg(CTwoPassFilter* filter, HWND parent)
    : CDialog(IDD_FILTERSETTINGS, parent ? CWnd::FromHandle(parent) : nullptr), m_pTwoPass(filter) {}

// The placeholder supplies only the position: its screen rectangle is converted corner by corner
// to dialog coordinates, and it is then hidden.
BOOL CFilterPreviewDlg::PlaceView(CPreviewWnd& view, int holder, UINT id) {
  HWND h = ::GetDlgItem(m_hWnd, holder);
  if (!h) return FALSE;
  RECT r;
  ::GetWindowRect(h, &r);
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.right));
  ::ShowWindow(h, SW_HIDE);
  return view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, id, r, this);
}

void CFilterPreviewDlg::InitViews() {
  PlaceView(m_wndImage, IDC_IMAGEHOLDER, IDC_IMAGEVIEW);
  if (m_pTwoPass && m_pTwoPass->m_pImage) {
    // The exchange alters the filter's own image, so a second InitViews on the same image would
    // undo it.
    m_pTwoPass->m_pImage->SwapRedBlue();
    m_wndImage.SetDib(m_pTwoPass->m_pImage.get());
  }
  PlaceView(m_wndResult, IDC_RESULTHOLDER, IDC_RESULTVIEW);
  if (m_pTwoPass && m_pTwoPass->m_pPreview) m_wndResult.SetDib(m_pTwoPass->m_pPreview.get());
  RECT view{0, 0, 0, 0};
  if (m_wndResult.m_hWnd) ::GetClientRect(m_wndResult.m_hWnd, &view);
  m_rcFrame = RECT{0, 0, view.right, view.bottom};
}

void CFilterPreviewDlg::UpdateResult(int x, int y) {
  if (!m_pTwoPass || !m_wndResult.m_hWnd) return;
  RECT view;
  ::GetClientRect(m_wndResult.m_hWnd, &view);
  // A failed computation leaves the view as it was, without a repaint.
  if (!ComputePreview(x, y, view.right, view.bottom)) return;
  ::InvalidateRect(m_wndResult.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_wndResult.m_hWnd);
}

void CFilterPreviewDlg::OnPreview() {
  UpdateResult(m_rcFrame.left, m_rcFrame.top);
  if (!m_pTwoPass || !m_pTwoPass->m_pImage) return;
  const int w = m_rcFrame.right - m_rcFrame.left;
  const int h = m_rcFrame.bottom - m_rcFrame.top;
  // A frame that covers the image in both directions has nowhere to go and is not drawn. A 200 x
  // 150 view over a 300 x 100 image gets one, as 200 is less than 300.
  if (w < m_pTwoPass->m_pImage->Width() || h < m_pTwoPass->m_pImage->Height()) m_wndImage.MoveFrame(m_rcFrame);
}

void CFilterPreviewDlg::ReleaseImages() {
  // The views hold plain pointers, so they must let go before FreeImages; a later paint would
  // otherwise use a freed image.
  m_wndImage.SetDib(nullptr);
  m_wndResult.SetDib(nullptr);
  if (m_pTwoPass) m_pTwoPass->FreeImages();
}

LRESULT CFilterPreviewDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PREVIEWNOTIFY) {
    if (wParam == IDC_IMAGEVIEW && HIWORD(lParam) == PREVIEW_DRAGEND) {
      // The view has already kept the frame inside its window, so its position is taken over as it
      // is.
      m_rcFrame = m_wndImage.Frame();
      UpdateResult(m_rcFrame.left, m_rcFrame.top);
    }
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
