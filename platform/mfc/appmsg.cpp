// The class library's message boxes (AfxMessageBox, CWnd::MessageBox, CWinApp::DoMessageBox)
// and its reports of exceptions.
#include <cstring>
#include <unordered_map>

#include "platform/mfc/exceptions.h"
#include "platform/mfc/state.h"
#include "platform/mfc/texts.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"
#include "platform/user/msgbox.h"

namespace {

// A message box of a module with dialog colours takes them as it is made (the box is a dialog of
// the dialog manager's own; its procedure is wrapped for as long as it lives).
struct ColouredBox {
  WNDPROC previous;
  HBRUSH brush;
  COLORREF bk;
  COLORREF text;
};

std::unordered_map<HWND, ColouredBox>& Boxes() {
  static auto* boxes = new std::unordered_map<HWND, ColouredBox>;  // lives until exit
  return *boxes;
}

thread_local const kv::mfc::ModuleData* colourNextBox = nullptr;

LRESULT CALLBACK ColouredBoxProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = Boxes().find(hWnd);
  if (it == Boxes().end()) return ::DefWindowProc(hWnd, message, wParam, lParam);
  ColouredBox box = it->second;
  if (message == WM_CTLCOLOR) {
    UINT type = HIWORD(lParam);
    if (type == CTLCOLOR_MSGBOX || type == CTLCOLOR_DLG || type == CTLCOLOR_STATIC || type == CTLCOLOR_BTN) {
      SetTextColor(reinterpret_cast<HDC>(wParam), box.text);
      SetBkColor(reinterpret_cast<HDC>(wParam), box.bk);
      return reinterpret_cast<LRESULT>(box.brush);
    }
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtr(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(box.previous));
    Boxes().erase(hWnd);
  }
  return ::CallWindowProc(box.previous, hWnd, message, wParam, lParam);
}

int ShowBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type, kv::ModuleState* module) {
  const kv::mfc::ModuleData* data = nullptr;
  if (module && module->libraryData) {
    data = static_cast<const kv::mfc::ModuleData*>(module->libraryData);
    if (!data->dialogColors) data = nullptr;
  }
  const kv::mfc::ModuleData* previous = colourNextBox;
  colourNextBox = data;
  int answer = ::MessageBox(owner, text, caption, type);
  colourNextBox = previous;
  return answer;
}

}  // namespace

namespace kv::mfc {

// Called for a new window that no class-library object waits for (wnd.cpp's creation hook).
void ColourMessageBox(HWND hWnd) {
  const ModuleData* data = colourNextBox;
  if (!data) return;
  char name[16] = {};
  if (!GetClassName(hWnd, name, sizeof name) || std::strcmp(name, "#32770") != 0) return;
  colourNextBox = nullptr;  // the box itself; dialogs it may open stay as they are
  auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ColouredBoxProc)));
  Boxes()[hWnd] = ColouredBox{previous, data->dialogBrush, data->dialogBk, data->dialogText};
}

// Tells the user about an exception (nothing for a CUserException, which has been told already).
void ReportException(CException* e) {
  if (!e || e->IsKindOf(RUNTIME_CLASS(CUserException))) return;
  LPCSTR text = text::kInternal;
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException)))
    text = text::kOutOfMemory;
  else if (e->IsKindOf(RUNTIME_CLASS(CResourceException)))
    text = text::kResource;
  else if (e->IsKindOf(RUNTIME_CLASS(CNotSupportedException)))
    text = text::kNotSupported;
  else if (e->IsKindOf(RUNTIME_CLASS(CFileException)))
    text = text::kFileError;
  AfxMessageBox(text, MB_ICONSTOP);
}

}  // namespace kv::mfc

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) {
  CWnd* owner = CWnd::GetSafeOwner(nullptr);
  return ShowBox(owner ? owner->m_hWnd : nullptr, lpszPrompt, m_pszAppName, nType, m_pModuleState);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText, nType, nIDHelp);
  CWnd* owner = CWnd::GetSafeOwner(nullptr);
  return ShowBox(owner ? owner->m_hWnd : nullptr, lpszText, nullptr, nType, nullptr);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  if (!lpszCaption) lpszCaption = AfxGetAppName();
  return ShowBox(m_hWnd, lpszText, lpszCaption, nType, m_pModuleState);
}

namespace kv::mfc {

CString FormatArgs(LPCSTR format, LPCSTR arg1, LPCSTR arg2) {
  CString result;
  for (LPCSTR p = format ? format : ""; *p; ++p) {
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      LPCSTR arg = p[1] == '1' ? arg1 : arg2;
      result += arg ? arg : "";
      ++p;
    } else {
      result += *p;
    }
  }
  return result;
}

}  // namespace kv::mfc

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) {
  CString format;
  format.LoadString(nIDS);
  rString = kv::mfc::FormatArgs(format, lpsz1, nullptr);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  CString format;
  format.LoadString(nIDS);
  rString = kv::mfc::FormatArgs(format, lpsz1, lpsz2);
}

LRESULT AfxProcessWndProcException(CException* e, const MSG* pMsg) {
  kv::mfc::ReportException(e);
  if (!pMsg) return 0;
  if (pMsg->message == WM_CREATE) return -1;                           // the window is not made
  if (pMsg->message == WM_PAINT) ::ValidateRect(pMsg->hwnd, nullptr);  // no endless repaint
  return 0;
}
