// CWinApp: the application object, one per module, and the class library's global functions.
//
// Each module that uses the class library may hold one application object, built by static
// initialisation (`CMyApp theApp;`). The object registers itself as its module's application
// (kv::ModuleState::appObject). The main program's object is run by AfxWinMain (InitInstance,
// Run, ExitInstance). A module loaded later (a filter plug-in, ZUNOT) has its InitInstance run
// when it loads (FALSE fails the load) and its ExitInstance before it unloads.
//
// AfxGetApp() is the application of the current module: the module of the exported entry that
// is running (KV_MODULE_ENTRY / AFX_MANAGE_STATE), or of the window whose message is being
// handled; else the main program's. So a plug-in's message boxes carry its own application name
// and its resources come from its own file.
#pragma once

#include <string>

#include "platform/kernel/module.h"
#include "platform/mfc/cmdtarget.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/str.h"
#include "platform/user/user.h"

class CWnd;

class AFX_CLASS CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // lpszAppName: the caption of the module's message boxes; NULL takes the string
  // AFX_IDS_APP_TITLE of the module's resources, else the module's file name without extension.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // -- start-up arguments (set before InitInstance) ------------------------------------------------
  HINSTANCE m_hInstance = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;  // the module's file name without folder and extension
  LPCSTR m_pszHelpFilePath = nullptr;
  LPCSTR m_pszProfileName = nullptr;  // the private profile: the module's name in capitals + ".INI"
  CWnd* m_pMainWnd = nullptr;

  // -- resources -------------------------------------------------------------------------------------
  HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;  // IDC_ARROW ...
  HICON LoadIcon(LPCSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCSTR lpszIconName) const;  // IDI_APPLICATION ...

  // -- the application's profile (m_pszProfileName in the Windows directory) -----------------------------
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

  // -- overridables ------------------------------------------------------------------------------------
  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  virtual int ExitInstance();  // the program's exit code (the WM_QUIT code)
  // The message loop: idle processing while the queue is empty, then each message through
  // PreTranslateMessage, TranslateMessage and DispatchMessage, until WM_QUIT; then ExitInstance.
  // Without a main window it ends at once.
  virtual int Run();
  // lCount 0: the idle update of commands (WM_IDLEUPDATECMDUI to the main window and its
  // descendants); 1: frees the temporary objects. TRUE asks for more idle time.
  virtual BOOL OnIdle(LONG lCount);
  // Gives the permanent windows from the message's window up to the main window (and the main
  // window) the chance to take the message; TRUE when one did.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Reads and dispatches one message; FALSE on WM_QUIT.
  virtual BOOL PumpMessage();
  // An exception that escaped a window procedure: reports it and gives the message's result.
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  // +1 begins, -1 ends, 0 shows the wait cursor again (counted).
  virtual void DoWaitCursor(int nCode);

  // The background and text colour of this module's dialogs (and message boxes) from now on.
  void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192), COLORREF clrCtlText = RGB(0, 0, 0));

  // -- implementation --------------------------------------------------------------------------------
  MSG m_msgCur{};
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
  kv::ModuleState* m_pModuleState = nullptr;  // the module this application belongs to
  BOOL m_bDLL = FALSE;                        // a module loaded by the program, not the program

  // Fills the start-up fields and names from the module (AfxWinInit and the module start-up).
  void InitFromModule(kv::ModuleState* state, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

 private:
  std::string m_strAppName;
  std::string m_strExeName;
  std::string m_strHelpFilePath;
  std::string m_strProfileName;
  std::string m_strCmdLine;
  bool m_bNameGiven = false;
};

// -- the class library's global functions ----------------------------------------------------------------

AFX_CLASS CWinApp* AfxGetApp();
AFX_CLASS CWnd* AfxGetMainWnd();  // the current application's main window, else the program's
AFX_CLASS LPCSTR AfxGetAppName();
AFX_CLASS HINSTANCE AfxGetInstanceHandle();
AFX_CLASS HINSTANCE AfxGetResourceHandle();
AFX_CLASS void AfxSetResourceHandle(HINSTANCE hInstResource);

// A message box with the current application's name as its caption, owned by the active window
// (or the main window). By string id: the string of the current module's string table.
AFX_CLASS int AfxMessageBox(LPCSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
AFX_CLASS int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = (UINT)-1);

// Replaces %1 (and %2) in string nIDS of the current module with the arguments.
AFX_CLASS void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
AFX_CLASS void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);

// The report of an exception that escaped a window procedure, when no application is there.
AFX_CLASS LRESULT AfxProcessWndProcException(CException* e, const MSG* pMsg);

// The main program's start: fills its application's start-up fields (hInstance NULL: the main
// program) and names.
AFX_CLASS BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Runs the main program's application: AfxWinInit, InitApplication, InitInstance, Run (or
// ExitInstance when InitInstance fails); returns the exit code. The program's main calls it.
AFX_CLASS int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Frees the temporary objects of every map (the idle step; tests call it between cases).
AFX_CLASS void AfxDeleteTempMaps();

// The entry guard of a module's exported functions: its state becomes current for the block.
//   KVAPI int ENTRYPOINT1(...) { AFX_MANAGE_STATE(AfxGetStaticModuleState()); ... }
// (the same as KV_MODULE_ENTRY()).
#define AfxGetStaticModuleState() KV_THIS_MODULE()
#define AFX_MANAGE_STATE(pModuleState) ::kv::ModuleScope afxManageStateScope_(pModuleState)
