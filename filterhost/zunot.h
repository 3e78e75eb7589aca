// ZUNOT, the filter host library: the exports that KV calls, by name.
//
// A tool is made for one window (ZUNOTOOL_NEW). It lists the filter plug-ins of a folder, puts
// them into a menu with the ids ID_PLUGIN_FIRST + list index, takes a packed 24-bit DIB and runs a
// plug-in over it in place. Between runs of the same plug-in it keeps the plug-in's parameters and
// private data. Runs answer ZUNOT_RUN_FAILED, ZUNOT_RUN_DONE or ZUNOT_RUN_ABORTED.
//
// A run dispatches every waiting message from its abort callback. Meanwhile a second run, a load
// or a free of the running tool's plug-in is refused (0 or FALSE); ZUNOTOOL_DELETE of the running
// tool aborts the run and deletes the tool once the run has returned.
//
// Buffers the caller passes without a size: a path buffer holds _MAX_PATH characters, a name
// buffer ZUNOT_NAME_SIZE.
#pragma once

#include "filterhost/PIFilter.h"
#include "platform/kernel/windef.h"

class CMPITool;
typedef CMPITool* LPMPITOOL;

#define ID_PLUGIN_FIRST 40001
#define ID_PLUGIN_LIMIT 40100  // ids above 40000 and below this one run plug-ins

#define ZUNOT_RUN_FAILED 0
#define ZUNOT_RUN_DONE 1
#define ZUNOT_RUN_ABORTED 3

#define ZUNOT_NAME_SIZE 128

#define WM_FILTERPROGRESS (0x0400 + 11)  // wParam 1, lParam the percentage in its low word

KVAPI LPMPITOOL ZUNOTOOL_NEW(HWND hwnd);
KVAPI void ZUNOTOOL_DELETE(LPMPITOOL tool);
KVAPI BOOL ZUNOTOOL_SETIMAGE(LPMPITOOL tool, HGLOBAL hDib);
KVAPI BOOL ZUNOTOOL_GETPLUGINNAME(LPMPITOOL tool, LPCSTR file, LPCSTR resType, LPSTR buffer);
KVAPI void ZUNOTOOL_NEWBROWSE(LPMPITOOL tool);
KVAPI BOOL ZUNOTOOL_SCANPLUGIN(LPMPITOOL tool, LPCSTR folder, LPCSTR pattern, LPCSTR resType);
KVAPI BOOL ZUNOTOOL_GETPLUGINMENUITEM(LPMPITOOL tool, HMENU menu);
KVAPI BOOL ZUNOTOOL_GETPLUGINMODULEBYMENUID(LPMPITOOL tool, UINT id, LPSTR buffer);
KVAPI BOOL ZUNOTOOL_LOADPLUGIN(LPMPITOOL tool, LPCSTR path);
KVAPI void ZUNOTOOL_FREEPLUGIN(LPMPITOOL tool);
KVAPI int ZUNOTOOL_NEWPLUGIN(LPMPITOOL tool, LPCSTR path);
KVAPI int ZUNOTOOL_DOPLUGIN(LPMPITOOL tool, BOOL showDialog);
KVAPI int ZUNOTOOL_ONPLUGIN(LPMPITOOL tool, UINT id, BOOL showDialog);
KVAPI void ZUNOTOOL_ABORT(LPMPITOOL tool);
KVAPI BOOL ZUNOTOOL_DOPLUGINABOUT(LPMPITOOL tool, LPCSTR path);

// The callbacks a run puts into the filter record.
KVAPI Boolean ABORTPROC(void);
KVAPI void MYPROGRESSPROC(int32_t done, int32_t total);
