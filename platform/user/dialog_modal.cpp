// Modal dialogs: DialogBox and its relatives, the modal loop and EndDialog.
//
// The owner (the top-level window of the one given) is disabled before the dialog is made. The
// loop shows the dialog, then reads the queue: IsDialogMessage first, the rest translated and
// dispatched; the owner gets WM_ENTERIDLE when the queue runs empty. The modal hook runs once the
// dialog is up, after every message and on every empty turn, so a test can drive the dialog
// without a display. EndDialog enables the owner, moves the focus to the dialog, hides it and
// lets activation go back to the owner; the loop then destroys the dialog. WM_QUIT ends the loop
// and is posted again.
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/user/controls_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/hooks.h"

namespace kv::user::dialogs {

int RunModal(HWND dlg) {
  DialogState* s = StateOf(dlg);
  if (!s) return -1;
  HWND owner = GetWindow(dlg, GW_OWNER);
  HWND disabledAtStart = s->disabledOwner;
  bool idleMessages = !(GetWindowLong(dlg, GWL_STYLE) & DS_NOIDLEMSG);
  if (!s->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  if (IsWindow(dlg)) RunModalHooks(dlg);
  bool idleSent = false;
  for (;;) {
    s = StateOf(dlg);
    if (!s || s->ended) break;
    MSG m;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!idleSent && idleMessages && owner && IsWindow(owner)) {
        idleSent = true;
        SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, MAKELPARAM(HandleToWord(dlg), 0));
      }
      if (!IsWindow(dlg)) break;
      RunModalHooks(dlg);
      if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) controls::IdleWait();
      continue;
    }
    idleSent = false;
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (!IsWindow(dlg)) break;
    RunModalHooks(dlg);
  }
  s = StateOf(dlg);
  int result = s && s->ended ? s->result : -1;
  // A dialog destroyed without EndDialog leaves its owner to be enabled here.
  HWND disabled = s ? s->disabledOwner : disabledAtStart;
  if (s) s->disabledOwner = nullptr;
  if (disabled && IsWindow(disabled) && !IsWindowEnabled(disabled)) EnableWindow(disabled, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

int DialogBoxFromTemplate(HINSTANCE hinst, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner && !IsWindow(owner)) owner = nullptr;
  // The owner of a pop-up is a top-level window.
  while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD) && GetParent(owner)) owner = GetParent(owner);
  bool disable = owner && IsWindowEnabled(owner);
  if (disable) EnableWindow(owner, FALSE);
  HWND dlg = CreateFromTemplate(hinst, t, owner, proc, param, true);
  if (!dlg) {
    if (disable && IsWindow(owner)) EnableWindow(owner, TRUE);
    return -1;
  }
  if (DialogState* s = StateOf(dlg)) s->disabledOwner = disable ? owner : nullptr;
  return RunModal(dlg);
}

namespace {

int FromBytes(HINSTANCE hinst, std::span<const uint8_t> bytes, HWND owner, DLGPROC proc, LPARAM param) {
  auto t = ParseDialogTemplate(bytes);
  if (!t) return -1;
  return DialogBoxFromTemplate(hinst, *t, owner, proc, param);
}

}  // namespace

}  // namespace kv::user::dialogs

using namespace kv::user::dialogs;

int DialogBox(HINSTANCE hinst, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(hinst, name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE hinst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HRSRC res = FindResource(hinst, name, RT_DIALOG);
  if (!res) return -1;
  HGLOBAL g = LoadResource(hinst, res);
  if (!g) return -1;
  auto* p = static_cast<const uint8_t*>(LockResource(g));
  // The template is read into the dialog's own records before the loop runs.
  std::vector<uint8_t> bytes = p ? std::vector<uint8_t>(p, p + SizeofResource(hinst, res)) : std::vector<uint8_t>();
  UnlockResource(g);
  FreeResource(g);
  if (bytes.empty()) return -1;
  return FromBytes(hinst, bytes, owner, proc, param);
}

int DialogBoxIndirect(HINSTANCE hinst, HGLOBAL tmpl, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(hinst, tmpl, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE hinst, HGLOBAL tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  auto* p = tmpl ? static_cast<const uint8_t*>(GlobalLock(tmpl)) : nullptr;
  if (!p) return -1;
  std::vector<uint8_t> bytes(p, p + GlobalSize(tmpl));
  GlobalUnlock(tmpl);
  return FromBytes(hinst, bytes, owner, proc, param);
}

BOOL EndDialog(HWND dlg, int result) {
  DialogState* s = StateOf(dlg);
  if (!s) return FALSE;
  s->ended = true;
  s->result = result;
  HWND owner = s->disabledOwner;
  s->disabledOwner = nullptr;
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (!IsWindow(dlg)) return TRUE;
  HWND focus = GetFocus();
  if (focus && IsChild(dlg, focus)) SetFocus(dlg);
  if (!IsWindow(dlg)) return TRUE;
  bool wasActive = GetActiveWindow() == dlg;
  SetWindowPos(dlg, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (wasActive && GetActiveWindow() == dlg && owner && IsWindow(owner)) SetActiveWindow(owner);
  PostMessage(dlg, WM_NULL, 0, 0);
  return TRUE;
}
