// ZUNOT's messages to the user: its string resources in the class library's message box, with an
// OK button, captioned with the library's application name.
#pragma once

#include "platform/kernel/windef.h"

#define IDS_OUTOFMEMORY 1
#define IDS_NOPLUGINLOADED 2
#define IDS_BADPLUGINADDRESS 3
#define IDS_CANNOTLOADPLUGIN 4
#define IDS_CANNOTFINDFILE 5
#define IDS_WRONGIMAGEFORMAT 6
#define IDS_BADIMAGEPOINTER 7
#define IDS_CANNOTCREATEVIEW 8
#define IDS_NULLMENUHANDLE 9
#define IDS_CANNOTCHANGEDRIVE 10

void ZunotMessageBox(UINT id);
