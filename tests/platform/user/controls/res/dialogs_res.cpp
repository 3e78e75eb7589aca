// Dialog templates of the dialog tests' own program.
#include "platform/user/resdialog.h"

namespace {
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
}

KV_RESOURCES(dialogs) {
  // The keyboard and item dialog: a label, an edit, a check box, a radio group, three buttons.
  kv::res::Dialog order(10, 10, 200, 120, kModal);
  order.Caption("Order").Font(8, "MS Sans Serif");
  order.LText("&Name:", -1, 5, 5, 40, 10);
  order.EditText(101, 50, 5, 100, 13, ES_AUTOHSCROLL);
  order.AutoCheckBox("&Loop", 102, 5, 25, 60, 10);
  order.AutoRadioButton("Time", 103, 5, 40, 60, 10, WS_GROUP | WS_TABSTOP);
  order.AutoRadioButton("Frames", 104, 5, 52, 60, 10);
  order.AutoRadioButton("Samples", 105, 5, 64, 60, 10);
  order.PushButton("&Apply", 106, 5, 90, 50, 14, WS_GROUP);
  order.DefPushButton("OK", IDOK, 70, 90, 50, 14);
  order.PushButton("Cancel", IDCANCEL, 135, 90, 50, 14);
  order.Control("BUTTON", "Hidden", 107, 5, 105, 50, 10, BS_PUSHBUTTON | WS_TABSTOP);  // no WS_VISIBLE
  kv::res::AddDialog(b, 100, order);

  kv::res::Dialog plain(0, 0, 120, 50, kModal);
  plain.Caption("Inner").Font(8, "MS Sans Serif");
  plain.EditText(201, 5, 5, 100, 13);
  plain.DefPushButton("OK", IDOK, 35, 30, 50, 14);
  kv::res::AddDialog(b, 200, plain);

  kv::res::Dialog missing(0, 0, 100, 40, kModal);
  missing.Caption("Missing").Control("NoSuchClass", "", 301, 5, 5, 20, 20, WS_VISIBLE);
  kv::res::AddDialog(b, 300, missing);

  kv::res::Dialog outer(0, 0, 150, 60, kModal);
  outer.Caption("Outer").Font(8, "MS Sans Serif");
  outer.PushButton("&Open", 10, 5, 5, 60, 14);
  outer.PushButton("Cancel", IDCANCEL, 80, 5, 60, 14);
  kv::res::AddDialog(b, "NESTED", outer);

  // Modeless and shown at once, a child of nothing.
  kv::res::Dialog tool(0, 0, 100, 40, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  tool.Caption("Tool").Font(8, "MS Sans Serif");
  tool.PushButton("Cancel", IDCANCEL, 5, 5, 50, 14);
  kv::res::AddDialog(b, "TOOL", tool);

  // With the custom class of the test module.
  kv::res::Dialog custom(0, 0, 100, 60, kModal);
  custom.Caption("Custom").Control("KvDial", "", 401, 5, 5, 20, 40, WS_VISIBLE | WS_TABSTOP);
  custom.DefPushButton("OK", IDOK, 40, 40, 50, 14);
  kv::res::AddDialog(b, 400, custom);
}
