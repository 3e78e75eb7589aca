// ZUNOT's exports over its tool object.
#include <new>

#include "filterhost/CMPITool.h"
#include "filterhost/zunot.h"
#include "filters/framework/CFilterApp.h"
#include "platform/kernel/module.h"
#include "platform/user/user.h"

// The library's application object: its name captions ZUNOT's message boxes.
CFilterApp theApp("zunot.dll");

// KV links ZUNOT at build time: the library registers itself with the kernel when the process
// loads it, and so gets its handle, its resources and its start-up.
KV_LINKED_MODULE()

namespace {

// A run entry: a tool deleted while the run was in progress goes once the run has returned.
template <class Call>
int runEntry(LPMPITOOL tool, Call call) {
  if (!tool) return ZUNOT_RUN_FAILED;
  const int result = call(tool);
  tool->DeleteIfPending();
  return result;
}

}  // namespace

LPMPITOOL ZUNOTOOL_NEW(HWND hwnd) {
  KV_MODULE_ENTRY();
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  auto* tool = new (std::nothrow) CMPITool(hwnd);
  if (!tool) return nullptr;
  if (!tool->Create()) {
    delete tool;
    return nullptr;
  }
  return tool;
}

void ZUNOTOOL_DELETE(LPMPITOOL tool) {
  KV_MODULE_ENTRY();
  if (tool) tool->Delete();
}

BOOL ZUNOTOOL_SETIMAGE(LPMPITOOL tool, HGLOBAL hDib) {
  KV_MODULE_ENTRY();
  return tool ? tool->SetImage(hDib) : FALSE;
}

BOOL ZUNOTOOL_GETPLUGINNAME(LPMPITOOL tool, LPCSTR file, LPCSTR resType, LPSTR buffer) {
  KV_MODULE_ENTRY();
  return tool ? tool->GetPlugInName(file, resType, buffer) : FALSE;
}

void ZUNOTOOL_NEWBROWSE(LPMPITOOL tool) {
  KV_MODULE_ENTRY();
  if (tool) tool->NewBrowse();
}

BOOL ZUNOTOOL_SCANPLUGIN(LPMPITOOL tool, LPCSTR folder, LPCSTR pattern, LPCSTR resType) {
  KV_MODULE_ENTRY();
  return tool ? tool->ScanPlugIn(folder, pattern, resType) : FALSE;
}

BOOL ZUNOTOOL_GETPLUGINMENUITEM(LPMPITOOL tool, HMENU menu) {
  KV_MODULE_ENTRY();
  return tool ? tool->GetPlugInMenuItem(menu) : FALSE;
}

BOOL ZUNOTOOL_GETPLUGINMODULEBYMENUID(LPMPITOOL tool, UINT id, LPSTR buffer) {
  KV_MODULE_ENTRY();
  return tool ? tool->GetPlugInModuleByMenuId(id, buffer) : FALSE;
}

BOOL ZUNOTOOL_LOADPLUGIN(LPMPITOOL tool, LPCSTR path) {
  KV_MODULE_ENTRY();
  return tool ? tool->LoadPlugIn(path) : FALSE;
}

void ZUNOTOOL_FREEPLUGIN(LPMPITOOL tool) {
  KV_MODULE_ENTRY();
  if (tool) tool->FreePlugIn();
}

int ZUNOTOOL_NEWPLUGIN(LPMPITOOL tool, LPCSTR path) {
  KV_MODULE_ENTRY();
  return runEntry(tool, [&](LPMPITOOL t) { return t->NewPlugIn(path); });
}

int ZUNOTOOL_DOPLUGIN(LPMPITOOL tool, BOOL showDialog) {
  KV_MODULE_ENTRY();
  return runEntry(tool, [&](LPMPITOOL t) { return t->DoPlugIn(showDialog); });
}

int ZUNOTOOL_ONPLUGIN(LPMPITOOL tool, UINT id, BOOL showDialog) {
  KV_MODULE_ENTRY();
  return runEntry(tool, [&](LPMPITOOL t) { return t->OnPlugIn(id, showDialog); });
}

void ZUNOTOOL_ABORT(LPMPITOOL tool) {
  KV_MODULE_ENTRY();
  if (tool) tool->Abort();
}

BOOL ZUNOTOOL_DOPLUGINABOUT(LPMPITOOL tool, LPCSTR path) {
  KV_MODULE_ENTRY();
  return runEntry(tool, [&](LPMPITOOL t) { return t->DoPlugInAbout(path); });
}
