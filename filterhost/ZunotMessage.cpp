#include "filterhost/ZunotMessage.h"

#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "platform/user/msgbox.h"

void ZunotMessageBox(UINT id) {
  char text[256];
  LoadString(KV_THIS_MODULE()->instance, id, text, sizeof text);
  MessageBox(nullptr, text, "zunot.dll", MB_OK | MB_ICONSTOP);
}
