// The class library's extensions: the bitmap button (and, with the application, the control
// bars, the splitter and the other frame helpers).
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/mfc/bitmapbutton.h"
