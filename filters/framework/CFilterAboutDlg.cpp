/*
 * Shows the modal About dialog from a stack object and ignores its result.
 */
#include "filters/framework/CFilterAboutDlg.h"

void RunAboutBox() {
  CFilterAboutDlg dlg;
  dlg.DoModal();
}
