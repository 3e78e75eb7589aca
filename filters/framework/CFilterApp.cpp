/*
 * Gives the library's dialogs their colours at start-up; exit is left to CWinApp.
 */
#include "filters/framework/CFilterApp.h"

BOOL CFilterApp::InitInstance() {
  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  return TRUE;
}

int CFilterApp::ExitInstance() { return CWinApp::ExitInstance(); }
