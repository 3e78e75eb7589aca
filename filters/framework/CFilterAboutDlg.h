// The About box of a filter library: dialog 102 of the library's resources (icon 101, one line of
// text, OK), modal, without a parent window.
#pragma once

#include "platform/mfc/afxwin.h"

#define IDD_FILTER_ABOUT 102
#define IDI_FILTER 101

class CFilterAboutDlg : public CDialog {
 public:
  CFilterAboutDlg() : CDialog(IDD_FILTER_ABOUT, nullptr) {}
};

// Runs the About box and returns when it closes.
void RunAboutBox();
