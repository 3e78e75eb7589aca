/*
 * Supplies the brightness library's resources and adds its own controls to the shared settings
 * dialog.
 */
#include "filters/framework/PlugInResources.h"
#include "filters/framework/preview/SettingsDialogTemplate.h"
#include "filters/fxluma/CBrightenDlg.h"

KV_RESOURCES(fxluma) {
  kv::filters::AddPlugInResources(b, "Brighten");
  kv::filters::AddAboutBox(b, "About Brighten", "Brighten- Version 1.0");
  kv::res::Dialog d = kv::filters::SettingsDialogTemplate("Effect Settings - Brighten", IDC_PREVIEW);
  // The controls from here on lie in the template's "Settings" group, which spans y = 118 to 196.
  d.LText("Brightness:", -1, 12, 130, 40, 8);
  d.LText("dark", -1, 56, 130, 20, 8);
  d.ScrollBar(IDC_AMOUNT, 56, 140, 120, 10);
  d.LText("bright", -1, 152, 130, 24, 8);
  d.RText("", IDC_PERCENT, 180, 140, 20, 8);
  d.LText("%", -1, 202, 140, 8, 8);
  d.Control("STATIC", "", -1, 12, 156, 232, 1, WS_VISIBLE | SS_GRAYFRAME);  // the etched line
  d.LText("Channel:", -1, 12, 164, 32, 8);
  // WS_GROUP starts the radio group; the four ids must stay consecutive because the dialog derives
  // the channel from id - IDC_CHANNEL_ALL.
  d.AutoRadioButton("all", IDC_CHANNEL_ALL, 48, 164, 30, 10, WS_GROUP);
  d.AutoRadioButton("red", IDC_CHANNEL_ALL + 1, 82, 164, 30, 10);
  d.AutoRadioButton("green", IDC_CHANNEL_ALL + 2, 116, 164, 34, 10);
  d.AutoRadioButton("blue", IDC_CHANNEL_BLUE, 154, 164, 30, 10);
  kv::res::AddDialog(b, IDD_BRIGHTEN, d);
}
