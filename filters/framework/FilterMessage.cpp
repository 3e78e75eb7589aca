#include "filters/framework/FilterMessage.h"

#include "filters/framework/FilterLibrary.h"
#include "platform/user/msgbox.h"

void FilterMessageBox(LPCSTR text) { MessageBox(nullptr, text, kFilterLibrary.appName, MB_OK | MB_ICONSTOP); }
