// Resources of the test module.
#include "platform/kernel/resbuild.h"
#include "platform/user/resdialog.h"

// String 500 is also in the program's table with other text, so a lookup in the wrong module
// shows.
KV_RESOURCES(module) {
  kv::res::Dialog d(0, 0, 120, 40, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
  d.Caption("Module Dialog");
  d.DefPushButton("OK", IDOK, 35, 20, 50, 14);
  kv::res::AddDialog(b, 300, d);
  b.AddStrings({{1, "The module's own prompt"}, {500, "Not the program's"}});
}
