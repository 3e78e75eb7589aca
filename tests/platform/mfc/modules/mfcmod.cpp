// A module with its own application object, dialog and strings, loaded by the window tests.
#include "platform/kernel/kernel.h"
#include "platform/mfc/afxwin.h"

namespace {

class CModApp : public CWinApp {
 public:
  CModApp() : CWinApp(MFCMOD_NAME) {}
  int inits = 0;
  BOOL InitInstance() override {
    ++inits;
    SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
    return MFCMOD_INIT_RESULT;
  }
  int ExitInstance() override {
    OutputDebugString(MFCMOD_NAME " exit\n");
    return CWinApp::ExitInstance();
  }
};

CModApp theModApp;

// Its dialog tells the user something from the module's own string table as it opens.
class CModDialog : public CDialog {
 public:
  CModDialog() : CDialog(300) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    AfxMessageBox(1, MB_ICONINFORMATION);
    return TRUE;
  }
};

}  // namespace

KVAPI int MfcModInits() { return theModApp.inits; }

KVAPI int MfcModRunDialog() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CModDialog dlg;
  return dlg.DoModal();
}

KVAPI int MfcModShowBox() {
  KV_MODULE_ENTRY();
  return AfxMessageBox(1);
}

KVAPI HINSTANCE MfcModInstance() {
  KV_MODULE_ENTRY();
  return AfxGetInstanceHandle();
}
