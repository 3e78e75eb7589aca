// The reader of dialog templates (they come from modules, plug-ins among them), and the dialog
// manager making a hidden modeless dialog from what it accepted.
#include <cstdint>
#include <cstdlib>

#include "platform/user/dialog_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto t = kv::user::dialogs::ParseDialogTemplate({data, size});
  if (!t) return 0;
  // Keep the windows few and on the screen; the reader already checked every field.
  t->style &= ~(WS_VISIBLE | WS_CHILD);
  if (t->items.size() > 64) t->items.resize(64);
  if (HWND d = kv::user::dialogs::CreateFromTemplate(nullptr, *t, nullptr, nullptr, 0, false)) DestroyWindow(d);
  return 0;
}
