/*
 * Edits a working copy of three colour pairs, m_colors, which the filter sets before DoModal and
 * takes back after Apply. A swatch click or the pick button starts picking; a press on the image
 * then stores the colour under the pointer in the selected swatch, while the lists supply the
 * replacements. Picking stays on over several presses until the Preview button ends it.
 */
#include "filters/fxtint/CChangeColorDlg.h"

#include "filters/fxtint/CChangeColorFilter.h"

CChangeColorDlg::CChangeColorDlg(CChangeColorFilter* filter, HWND parent)
    : CFilterPreviewDlg(filter, parent), m_pFilter(filter) {}

BOOL CChangeColorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitViews();
  for (int i = 0; i < 3; ++i) {
    // Subclassing ties the objects to the template's controls, so it has to come before the calls
    // that set their colours. Swatch and list ids must each be three in a row.
    m_swatch[i].SubclassDlgItem(IDC_SWATCH1 + i, this);
    m_swatch[i].SetColor(m_colors.original[i]);
    m_list[i].SubclassDlgItem(IDC_NEWCOLOR1 + i, this);
    m_list[i].SelectColor(m_colors.replacement[i]);
  }
  m_swatch[0].SetSelected(TRUE);
  m_hPickCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_PICKCURSOR));
  return TRUE;
}

int CChangeColorDlg::SelectedSwatch() const {
  for (int i = 0; i < 3; ++i)
    if (m_swatch[i].Selected()) return i;
  return -1;
}

void CChangeColorDlg::StartPicking() {
  m_wndImage.SetPickCursor(m_hPickCursor);
  m_bPicking = TRUE;
}

void CChangeColorDlg::OnSwatchClick(int id) {
  const int s = id - IDC_SWATCH1;
  const int selected = SelectedSwatch();
  // A click on the swatch already selected leaves it selected.
  if (selected >= 0 && selected != s) m_swatch[selected].SetSelected(FALSE);
  if (!m_bPicking) StartPicking();
}

void CChangeColorDlg::PickAt(POINT pt) {
  const int s = SelectedSwatch();
  CFilterDib* image = m_pFilter ? m_pFilter->m_pImage.get() : nullptr;
  // Without a selected swatch, or with a point outside the image, the pairs stay as they are.
  if (s < 0 || !image || pt.x < 0 || pt.y < 0 || pt.x >= image->Width() || pt.y >= image->Height()) return;
  const BYTE* bits = image->Lock();
  if (!bits) return;
  // Rows are stored bottom-up: in an image 94 high, y = 0 reads stored row 93. The three bytes of
  // a pixel are blue, green, red, hence the reversed order in RGB.
  const BYTE* p = bits + static_cast<size_t>(image->Height() - 1 - pt.y) * image->Stride() + pt.x * 3;
  const COLORREF c = RGB(p[2], p[1], p[0]);
  // The colour has been copied into c by now; p must not be used after this.
  image->Unlock();
  m_colors.original[s] = c;
  m_swatch[s].SetColor(c);
}

BOOL CChangeColorDlg::ComputePreview(int x, int y, int viewWidth, int viewHeight) {
  return m_pFilter->UpdatePreview(m_colors, x, y, viewWidth, viewHeight);
}

void CChangeColorDlg::OnPreviewAndStopPicking() {
  OnPreview();
  m_wndImage.SetPickCursor(nullptr);
  m_bPicking = FALSE;
}

LRESULT CChangeColorDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      const int code = static_cast<int>(HIWORD(lParam));
      if (id >= IDC_NEWCOLOR1 && id < IDC_NEWCOLOR1 + 3 && code == CBN_SELCHANGE) {
        m_colors.replacement[id - IDC_NEWCOLOR1] = m_list[id - IDC_NEWCOLOR1].SelectedColor();
        return 0;
      }
      if (id == IDC_PICKCOLOR) {
        StartPicking();
        return 0;
      }
      if (id == IDC_PREVIEW) {
        OnPreviewAndStopPicking();
        return 0;
      }
      break;
    }
    case WM_SWATCHCLICK:
      if (wParam >= IDC_SWATCH1 && wParam < IDC_SWATCH1 + 3) OnSwatchClick(static_cast<int>(wParam));
      return 0;
    case WM_PREVIEWNOTIFY:
      if (wParam == IDC_IMAGEVIEW && HIWORD(lParam) == PREVIEW_BUTTONDOWN && m_bPicking) PickAt(m_wndImage.LastPoint());
      // Picking doesn't consume the message, so the base class gets it too.
      break;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item && item->CtlID >= IDC_NEWCOLOR1 && item->CtlID < IDC_NEWCOLOR1 + 3) {
        // Windows can send this while the list is being created, before OnInitDialog has
        // subclassed it, so the height comes from the class and not from a list object.
        CColorComboBox::Measure(*item);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item && item->CtlID >= IDC_SWATCH1 && item->CtlID < IDC_SWATCH1 + 3) {
        m_swatch[item->CtlID - IDC_SWATCH1].Draw(*item);
        return TRUE;
      }
      if (item && item->CtlID >= IDC_NEWCOLOR1 && item->CtlID < IDC_NEWCOLOR1 + 3) {
        m_list[item->CtlID - IDC_NEWCOLOR1].Draw(*item);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return CFilterPreviewDlg::WindowProc(message, wParam, lParam);
}
