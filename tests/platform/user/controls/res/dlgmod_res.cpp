// Dialog templates of the test module.
#include "platform/user/resdialog.h"

// Builds one dialog with a KvDial control, an edit and an OK button, and adds it under a name and
// a number.
KV_RESOURCES(dialogs) {
  kv::res::Dialog d(0, 0, 120, 70, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
  d.Caption("Module dialog").Font(8, "MS Sans Serif");
  d.Control("KvDial", "", 11, 5, 5, 20, 40, WS_VISIBLE | WS_TABSTOP);
  d.EditText(12, 30, 5, 80, 13);
  d.DefPushButton("OK", IDOK, 35, 50, 50, 14);
  kv::res::AddDialog(b, "MODDLG", d);
  kv::res::AddDialog(b, 7, d);
}
