// CWinApp: the application object of a module, its start-up and exit, the message loop, idle
// processing and the profile helpers; the module state functions.
#include "platform/mfc/winapp.h"

#include <cstring>
#include <vector>

#include "platform/kernel/profile.h"
#include "platform/kernel/resource.h"
#include "platform/mfc/afxpriv.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/gdiobj.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/state.h"
#include "platform/mfc/wnd.h"

namespace {

// The file name without directory and last extension: "/opt/app/tool.exe" gives "tool". A name
// whose only dot comes first, such as ".conf", is kept whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.rfind('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string WithoutExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory, so "/a.b/tool" is returned unchanged.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// The module hooks: a module's application starts when the module loads and ends before it
// unloads. The main program's application is run by AfxWinMain instead.
bool StartModule(kv::ModuleState& state) {
  CWinApp* app = kv::mfc::AppOf(&state);
  // A module without an application object counts as started.
  if (!app) return true;
  // Set before InitInstance runs, since ExitInstance and Run act differently for a library.
  app->m_bDLL = TRUE;
  app->InitFromModule(&state, nullptr, nullptr, SW_SHOWNORMAL);
  bool started = false;
  try {
    started = app->InitInstance() != FALSE;
    // A module that does not start is not ended by the kernel: it cleans up here.
    if (!started) app->ExitInstance();
  } catch (CException* e) {
    // The exception is caught by pointer, so the handler has to dispose of it; started stays false
    // and the load fails.
    e->Delete();
  }
  if (!started) kv::mfc::FreeModuleData(&state);
  return started;
}

void EndModule(kv::ModuleState& state) {
  if (CWinApp* app = kv::mfc::AppOf(&state)) {
    try {
      // ExitInstance comes before the module data is freed because it may still use them, for
      // example the resource handle. A CException thrown here ends in the handler, so the data are
      // freed all the same.
      app->ExitInstance();
    } catch (CException* e) {
      e->Delete();
    }
  }
  kv::mfc::FreeModuleData(&state);
}

struct ModuleHooks {
  // Constructing the static object below registers both hooks, with no explicit call needed.
  ModuleHooks() { kv::AddModuleHooks(&StartModule, &EndModule); }
} moduleHooks;

}  // namespace

// -- module state ------------------------------------------------------------------------------------

namespace kv::mfc {

// The module's data, created on first use and owned by the state until FreeModuleData. Callers get
// a reference and must not keep it beyond that.
ModuleData& DataOf(kv::ModuleState* state) {
  static ModuleData none;  // for code that runs outside every module (never while the kernel works)
  if (!state) return none;
  if (!state->libraryData) state->libraryData = new ModuleData;
  return *static_cast<ModuleData*>(state->libraryData);
}

void FreeModuleData(kv::ModuleState* state) {
  if (!state || !state->libraryData) return;
  auto* data = static_cast<ModuleData*>(state->libraryData);
  if (data->dialogBrush) ::DeleteObject(data->dialogBrush);
  delete data;
  // Clearing the pointer makes a second call do nothing and lets DataOf start afresh.
  state->libraryData = nullptr;
}

namespace {
// The application objects alive now: a module's slot counts only when it holds one of them.
std::set<const void*>& LiveApps() {
  static auto* apps = new std::set<const void*>;  // lives until exit: modules end late
  return *apps;
}
}  // namespace

CWinApp* AppOf(const kv::ModuleState* state) {
  // appObject is an untyped pointer, so it is looked up by address among the live applications
  // before the cast. An unregistered or already destroyed object gives null.
  if (!state || !state->appObject || !LiveApps().count(state->appObject)) return nullptr;
  return static_cast<CWinApp*>(state->appObject);
}

// The current module's application, or the main program's when that module has none; null if
// neither exists.
CWinApp* UiApp() {
  if (CWinApp* app = AppOf(Current())) return app;
  return AppOf(MainModule());
}

void RegisterApp(const CWinApp* app, bool alive) {
  if (alive)
    LiveApps().insert(app);
  else
    LiveApps().erase(app);
}

LPCSTR KeepClassName(const std::string& name) {
  static auto* names = new std::set<std::string>;  // lives until exit: classes outlive their callers
  // Set elements do not move when others are inserted, so the pointer stays valid, and equal names
  // share one copy.
  return names->insert(name).first->c_str();
}

}  // namespace kv::mfc

// -- construction -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(LPCSTR lpszAppName) {
  if (lpszAppName) {
    m_strAppName = lpszAppName;
    m_pszAppName = m_strAppName.c_str();
    // Keeps InitFromModule from replacing the given name with the title resource.
    m_bNameGiven = true;
  }
  // A static object registers with the module whose data holds it; any other with the current one.
  m_pModuleState = kv::ModuleStateFromAddress(this);
  if (!m_pModuleState) m_pModuleState = kv::CurrentModule();
  kv::mfc::RegisterApp(this, true);
  if (m_pModuleState) m_pModuleState->appObject = this;
}

CWinApp::~CWinApp() {
  // The slot is cleared only if it still holds this object: another application constructed later
  // for the same module may have taken it.
  if (m_pModuleState && m_pModuleState->appObject == this) m_pModuleState->appObject = nullptr;
  kv::mfc::RegisterApp(this, false);
}

// Fills in what the application knows about its module. The m_psz pointers point into the strings
// beside them, so a change to such a string must be followed by setting its pointer again. With an
// empty state name and the path "/opt/app/tool.exe", the program name is "tool", the help file
// "/opt/app/tool.HLP" and the profile "TOOL.INI".
void CWinApp::InitFromModule(kv::ModuleState* state, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  if (!state) return;
  m_hInstance = state->instance;
  m_hPrevInstance = hPrevInstance;
  m_strCmdLine = lpCmdLine ? lpCmdLine : "";
  m_lpCmdLine = m_strCmdLine.data();
  m_nCmdShow = nCmdShow;
  m_strExeName = BaseName(state->name.empty() ? state->path : state->name);
  m_pszExeName = m_strExeName.c_str();
  m_strHelpFilePath = WithoutExtension(state->path) + ".HLP";
  m_pszHelpFilePath = m_strHelpFilePath.c_str();
  m_strProfileName = Upper(m_strExeName) + ".INI";
  m_pszProfileName = m_strProfileName.c_str();
  if (!m_bNameGiven) {
    std::optional<std::string> title = state->resources ? state->resources->String(AFX_IDS_APP_TITLE) : std::nullopt;
    // A missing or empty title falls back to the program name.
    m_strAppName = title && !title->empty() ? *title : m_strExeName;
    m_pszAppName = m_strAppName.c_str();
  }
}

// -- resources ------------------------------------------------------------------------------------------

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const {
  return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
// A null instance asks for the platform's own cursors instead of the module's.
HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const { return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

// -- profile -------------------------------------------------------------------------------------------

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  if (!m_pszProfileName) return ::GetProfileInt(lpszSection, lpszEntry, nDefault);
  return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  CString text;
  // Stored as decimal text, the form GetProfileInt reads back as a number.
  text.Format("%d", nValue);
  return WriteProfileString(lpszSection, lpszEntry, text);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  // A value of any length: the buffer grows until the value fits.
  std::vector<char> buf(256);
  for (;;) {
    int size = static_cast<int>(buf.size());
    int n = m_pszProfileName
                ? ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, buf.data(), size, m_pszProfileName)
                : ::GetProfileString(lpszSection, lpszEntry, lpszDefault, buf.data(), size);
    // A result that fills the buffer to within two characters may have been cut off, so it is
    // fetched again: 254 characters in 256 lead to a second try with 1024. At 16777216 bytes the
    // loop gives up growing and returns what it has.
    if (n < size - 2 || size >= (1 << 24)) return CString(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (!m_pszProfileName) return ::WriteProfileString(lpszSection, lpszEntry, lpszValue);
  return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

// -- start-up, the message loop, idle processing, exit ------------------------------------------------------

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }

// After the loop m_msgCur holds the quit message, whose wParam is the code given to
// PostQuitMessage. A library has no loop of its own and returns 0.
int CWinApp::ExitInstance() { return m_bDLL ? 0 : static_cast<int>(m_msgCur.wParam); }

BOOL CWinApp::PumpMessage() {
  // GetMessage waits while the queue is empty and returns 0 for the quit message, which ends Run.
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

int CWinApp::Run() {
  // A program without a main window has nothing to run for.
  if (!m_pMainWnd && !m_bDLL) ::PostQuitMessage(0);
  for (;;) {
    MSG peek;
    LONG lIdleCount = 0;
    // Idle work goes on only while the queue is empty and OnIdle asks for more. With OnIdle below
    // that means the calls 0 and 1, after which PumpMessage waits.
    while (!::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(lIdleCount++)) {
    }
    // Waiting messages are drained before the idle count starts again at 0.
    do {
      if (!PumpMessage()) return ExitInstance();
    } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
      // The main window is sent the update message itself, because the next call reaches only its
      // descendants.
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    return TRUE;
  }
  // Temporary wrapper objects last until the queue runs dry, so a pointer to one must not be kept
  // from one message to the next.
  if (lCount == 1) AfxDeleteTempMaps();
  return FALSE;
}

// Offers the message to the target window and then to its parents, going outwards; the first to
// return TRUE ends the search, and PumpMessage then does not dispatch it. Windows without a
// permanent CWnd are passed over.
BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  CWnd* pMainWnd = AfxGetMainWnd();
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) continue;
    if (pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (pWnd == pMainWnd) return FALSE;  // the main window has had its chance
  }
  // A window outside the main window (a modeless dialog it owns): the main window's turn too.
  if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->PreTranslateMessage(pMsg)) return TRUE;
  return FALSE;
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG* pMsg) { return AfxProcessWndProcException(e, pMsg); }

// Counts nested requests: a positive nCode begins one, a negative one ends it, and 0 shows the
// wait cursor again if one is still open.
void CWinApp::DoWaitCursor(int nCode) {
  m_nWaitCursorCount += nCode;
  if (m_nWaitCursorCount > 0) {
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Only the outermost request saves the cursor; a nested one would save the wait cursor itself.
    // With two begins and two ends, the first end leaves the count at 1 and the second restores.
    if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = previous;
  } else {
    m_nWaitCursorCount = 0;
    ::SetCursor(m_hcurWaitCursorRestore);
  }
}

void CWinApp::SetDialogBkColor(COLORREF clrCtlBk, COLORREF clrCtlText) {
  kv::mfc::ModuleData& data = kv::mfc::DataOf(m_pModuleState);
  // The module data own the brush, so the previous one is deleted here and the last one in
  // FreeModuleData. If no brush can be made, dialogColors stays off.
  if (data.dialogBrush) ::DeleteObject(data.dialogBrush);
  data.dialogBrush = ::CreateSolidBrush(clrCtlBk);
  data.dialogColors = data.dialogBrush != nullptr;
  data.dialogBk = clrCtlBk;
  data.dialogText = clrCtlText;
}

// -- global functions --------------------------------------------------------------------------------------

CWinApp* AfxGetApp() { return kv::mfc::AppOf(kv::mfc::Current()); }

CWnd* AfxGetMainWnd() {
  // A library's application often has no main window of its own; the main program's then stands
  // in.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) return app->m_pMainWnd;
  CWinApp* main = kv::mfc::AppOf(kv::mfc::MainModule());
  return main ? main->m_pMainWnd : nullptr;
}

LPCSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszAppName : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  kv::ModuleState* state = kv::mfc::Current();
  return state ? state->instance : nullptr;
}

HINSTANCE AfxGetResourceHandle() {
  kv::ModuleState* state = kv::mfc::Current();
  if (!state) return nullptr;
  if (state->libraryData) {
    // A handle set by AfxSetResourceHandle wins; setting null brings back the module's own
    // instance. The data are read directly here because DataOf would create them.
    if (HINSTANCE h = static_cast<kv::mfc::ModuleData*>(state->libraryData)->resourceHandle) return h;
  }
  return state->instance;
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  kv::mfc::DataOf(kv::mfc::Current()).resourceHandle = hInstResource;
}

void AfxDeleteTempMaps() {
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CMenu::DeleteTempMap();
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  // A null hInstance stands for the main program.
  kv::ModuleState* state = hInstance ? kv::ModuleStateOf(hInstance) : kv::mfc::MainModule();
  CWinApp* app = kv::mfc::AppOf(state);
  if (!app) return FALSE;
  app->InitFromModule(state, hPrevInstance, lpCmdLine, nCmdShow);
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  kv::ModuleState* state = hInstance ? kv::ModuleStateOf(hInstance) : kv::mfc::MainModule();
  CWinApp* app = kv::mfc::AppOf(state);
  if (!app || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
  kv::ModuleScope scope(state);
  int code = -1;
  // InitApplication runs only when there is no previous instance; if it fails, the result stays
  // -1.
  if (hPrevInstance || app->InitApplication()) {
    // Run calls ExitInstance itself when it ends, so it is called here only after a failed
    // InitInstance.
    if (app->InitInstance())
      code = app->Run();
    else
      code = app->ExitInstance();
  }
  AfxDeleteTempMaps();
  return code;
}
