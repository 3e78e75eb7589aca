// The application object of a filter library (and of ZUNOT): one per module, named after the
// library ("fxinv.dll"), which captions the library's message boxes.
#pragma once

#include "platform/mfc/afxwin.h"

class CFilterApp : public CWinApp {
 public:
  explicit CFilterApp(LPCSTR lpszAppName) : CWinApp(lpszAppName) {}

  // The library's dialogs: light grey with black text.
  BOOL InitInstance() override;
  int ExitInstance() override;
};
