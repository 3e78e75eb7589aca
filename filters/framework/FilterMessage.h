// A filter library's fixed texts to the user, in the class library's message box (an OK button),
// captioned with the library's application name.
#pragma once

#include "platform/kernel/windef.h"

void FilterMessageBox(LPCSTR text);
