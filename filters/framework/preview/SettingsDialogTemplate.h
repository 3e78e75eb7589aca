// For res/ tables: what the settings dialog 103 of a filter with a preview has in every library:
// Apply and Cancel, the "Preview" group with the placeholders of the image (104 x 94) and result
// (45 x 35) views, the "Settings" group, the Preview button (its id the library's) and icon 101.
#pragma once

#include "filters/framework/preview/CFilterPreviewDlg.h"
#include "platform/user/resdialog.h"

namespace kv::filters {

inline kv::res::Dialog SettingsDialogTemplate(const char* caption, int previewId) {
  kv::res::Dialog d(0, 0, 256, 201, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  d.Caption(caption);
  d.DefPushButton("Apply", IDOK, 200, 8, 48, 14);
  d.PushButton("Cancel", IDCANCEL, 200, 26, 48, 14);
  d.PushButton("Preview", previewId, 200, 44, 48, 14);
  d.GroupBox("Preview", -1, 6, 4, 186, 110);
  d.LText("", IDC_IMAGEHOLDER, 12, 14, 104, 94);
  d.LText("", IDC_RESULTHOLDER, 130, 14, 45, 35);
  d.GroupBox("Settings", -1, 6, 118, 244, 78);
  d.Icon(IDI_FILTER, -1, 214, 86);
  return d;
}

}  // namespace kv::filters
