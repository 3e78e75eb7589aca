#include "filters/framework/PlugInResources.h"
#include "filters/fxtint/CChangeColorDlg.h"
#include "platform/user/resdialog.h"

KV_RESOURCES(fxtint) {
  kv::filters::AddPlugInResources(b, "Color...");
  kv::filters::AddAboutBox(b, "About Change Color", "Change Color- Version 1.0");
  kv::res::Dialog d(0, 0, 256, 201, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  d.Caption("Effect Settings - Change Color");
  d.DefPushButton("Apply", IDOK, 200, 8, 48, 14);
  d.PushButton("Cancel", IDCANCEL, 200, 26, 48, 14);
  d.GroupBox("Preview", -1, 6, 4, 186, 110);
  d.LText("", IDC_IMAGEHOLDER, 12, 14, 104, 94);
  d.LText("", IDC_RESULTHOLDER, 130, 14, 45, 35);
  d.GroupBox("Settings", -1, 6, 118, 244, 78);
  d.PushButton("Preview", IDC_PREVIEW, 200, 44, 48, 14);
  d.PushButton("Pick Color", IDC_PICKCOLOR, 200, 62, 48, 14);
  d.LText("Original Color:", -1, 12, 130, 60, 8);
  d.LText("New Color:", -1, 12, 160, 60, 8);
  for (int i = 0; i < 3; ++i) {
    d.Control("BUTTON", "", IDC_SWATCH1 + i, 76 + i * 58, 128, 50, 14,
              WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | WS_TABSTOP);
    d.Control("COMBOBOX", "", IDC_NEWCOLOR1 + i, 76 + i * 58, 158, 50, 120,
              WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP);
  }
  kv::res::AddDialog(b, IDD_CHANGECOLOR, d);
}
