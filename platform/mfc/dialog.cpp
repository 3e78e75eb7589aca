// CDialog over the dialog manager.
#include "platform/mfc/dialog.h"

#include "platform/mfc/dc.h"
#include "platform/mfc/gdiobj.h"
#include "platform/mfc/state.h"
#include "platform/mfc/winapp.h"

// Ties a CDialog object to a window of the dialog manager, modeless through Create and
// CreateIndirect or modal through DoModal. Each of the three parks the object in the thread's
// pWndInit while the window is made, so the message map is already in place when WM_INITDIALOG
// arrives. From there HandleInitDialog fills the controls, and OnOK or OnCancel finishes through
// EndDialog, whose value DoModal returns. m_bModal records which kind is running and decides
// whether PreTranslateMessage handles the keyboard.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_MESSAGE(WM_SETFONT, HandleSetFont)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// The dialog manager's own handling does the rest: the object's message map has run first.
BOOL CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

CDialog::CDialog() = default;

// Only the pointer is kept, so a name string must stay valid until DoModal and HandleInitDialog
// have read it.
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

namespace {

// Runs `make` with the dialog waiting for its window (the creation hook attaches it).
template <class Make>
auto WithPendingWindow(CDialog* dlg, Make make) {
  kv::mfc::ThreadState& ts = kv::mfc::Thread();
  // The earlier value is put back afterwards, so a creation nested inside another leaves the outer
  // one's pending object in place.
  CWnd* previous = ts.pWndInit;
  ts.pWndInit = dlg;
  auto result = make();
  ts.pWndInit = previous;
  return result;
}

}  // namespace

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // An integer resource travels as a pointer whose value is the id: MAKEINTRESOURCE(130) gives
  // m_nIDHelp 130. A real string leaves m_nIDHelp unchanged.
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = LOWORD(reinterpret_cast<uintptr_t>(lpszTemplateName));
  m_pParentWnd = pParentWnd;
  m_bModal = FALSE;
  HWND hWnd = WithPendingWindow(this, [&] {
    return ::CreateDialogParam(AfxGetResourceHandle(), lpszTemplateName, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                               &AfxDlgProc, 0);
  });
  return hWnd != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(const void* lpDialogTemplate, CWnd* pParentWnd) {
  // A template in memory has no name, so HandleInitDialog hands ExecuteDlgInit a null one;
  // m_nIDHelp keeps its earlier value.
  m_lpszTemplateName = nullptr;
  m_pParentWnd = pParentWnd;
  m_bModal = FALSE;
  HWND hWnd = WithPendingWindow(this, [&] {
    return ::CreateDialogIndirectParam(AfxGetResourceHandle(), lpDialogTemplate,
                                       pParentWnd ? pParentWnd->m_hWnd : nullptr, &AfxDlgProc, 0);
  });
  return hWnd != nullptr;
}

int CDialog::DoModal() {
  CWnd* owner = m_pParentWnd ? m_pParentWnd : CWnd::GetSafeOwner(nullptr);
  // While this is TRUE, PreTranslateMessage leaves the keys alone, because DialogBoxParam runs its
  // own loop with dialog keyboard handling.
  m_bModal = TRUE;
  int result = WithPendingWindow(this, [&] {
    return ::DialogBoxParam(AfxGetResourceHandle(), m_lpszTemplateName, owner ? owner->m_hWnd : nullptr, &AfxDlgProc,
                            0);
  });
  m_bModal = FALSE;
  return result;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }
// With lParam 0, wParam is a direction (0 next, 1 previous); with lParam 1, as in GotoDlgCtrl, it
// is the handle of the control to focus.
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}
void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // A modeless dialog's keyboard (Tab, Enter, Escape, mnemonics) in the program's own loop.
  if (!m_bModal && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && ::IsDialogMessage(m_hWnd, pMsg))
    return TRUE;
  return FALSE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // The list and combo box items must exist before OnInitDialog, since a selection index or text
  // from a member can only match an item already there.
  ExecuteDlgInit(m_lpszTemplateName);
  return OnInitDialog();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
  // OnSetFont is told of the font before Default applies it, and has no result with which to
  // refuse it.
  OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
  return Default();
}

BOOL CDialog::OnInitDialog() {
  if (!UpdateData(FALSE)) {
    // The same -1 that DoModal gives for a dialog that could not be made, so its caller sees one
    // failure value.
    EndDialog(-1);  // the user has been told what went wrong
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // a value did not validate: the dialog stays up
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Picks the background brush in three steps: the control's own object, then the module's dialog
// colours, then the default handling.
HBRUSH CDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // A control that colours itself.
  if (pWnd && pWnd->m_hWnd != m_hWnd) {
    // Only a control attached to a lasting C++ object can answer for itself; others fall through
    // to the module's colours.
    if (CWnd* child = CWnd::FromHandlePermanent(pWnd->m_hWnd)) {
      // The handler's arguments are already unpacked, so the raw message is taken from the
      // thread's record to be reflected to the child.
      const MSG& msg = kv::mfc::Thread().lastSentMsg;
      LRESULT result = 0;
      if (child->OnChildNotify(msg.message, msg.wParam, msg.lParam, &result)) return reinterpret_cast<HBRUSH>(result);
    }
  }
  // The module's dialog colours, for the dialog and the controls that show its background.
  if (m_pModuleState && m_pModuleState->libraryData) {
    const auto* data = static_cast<const kv::mfc::ModuleData*>(m_pModuleState->libraryData);
    if (data->dialogColors && (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN ||
                               nCtlColor == CTLCOLOR_MSGBOX)) {
      // The brush fills the background, but text is drawn with the colours of the device context,
      // so both must be set. Edits and list boxes are not among the types tested and keep their
      // default colours.
      if (pDC) {
        pDC->SetTextColor(data->dialogText);
        pDC->SetBkColor(data->dialogBk);
      }
      return data->dialogBrush;
    }
  }
  return reinterpret_cast<HBRUSH>(Default());
}
