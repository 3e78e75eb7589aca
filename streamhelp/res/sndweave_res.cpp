// SNDWEAVE's resources: the templates of the parameter dialogs. Geometry in dialog units.
#include "platform/kernel/resbuild.h"
#include "platform/user/resdialog.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"

namespace {

using kv::res::Dialog;

constexpr DWORD kDialog = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP;
// A click on an automatic radio button clears the others of its group, and a group runs from one
// WS_GROUP control up to the next. A radio set therefore needs WS_GROUP on its first button and on
// the control added after its last, unless it ends the template.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;

// A slider of class "KorvelSlider"; `shown` false leaves it hidden.
void slider(Dialog& d, int id, int x, int y, int cx, int cy, DWORD style = 0, bool shown = true) {
  // A hidden slider keeps WS_TABSTOP, so making its window visible is enough to put it in the tab
  // order.
  d.Control(SLIDER_CLASS, "", id, x, y, cx, cy, (shown ? kSlider : WS_TABSTOP) | style);
}

// The three channel radio buttons at (x, y), 12 units apart; a group of their own.
void channels(Dialog& d, int x, int y, int cx, bool shown = true) {
  const DWORD visible = shown ? WS_VISIBLE : 0;
  // WS_GROUP belongs on this button alone: on either of the next two it would split the set and
  // allow two channel choices at once.
  d.Control("BUTTON", "&Left Channel", IDC_LEFT, x, y, cx, 12, visible | kRadio | WS_GROUP | WS_TABSTOP);
  d.Control("BUTTON", "&Right Channel", IDC_RIGHT, x, y + 12, cx, 12, visible | kRadio);
  d.Control("BUTTON", "&Both Channels", IDC_BOTH, x, y + 24, cx, 12, visible | kRadio);
}

// The fade types "Linear", "Concave", "Convex" at (x, y), 12 units apart; a group of their own.
void fadeTypes(Dialog& d, int x, int y) {
  d.Control("BUTTON", "Linear", IDC_LINEAR, x, y, 50, 12, WS_VISIBLE | kRadio | WS_GROUP | WS_TABSTOP);
  d.Control("BUTTON", "Concave", IDC_CONCAVE, x, y + 12, 50, 12, WS_VISIBLE | kRadio);
  d.Control("BUTTON", "Convex", IDC_CONVEX, x, y + 24, 50, 12, WS_VISIBLE | kRadio);
}

void okCancel(Dialog& d, int x1, int y1, int x2, int y2) {
  // WS_GROUP on OK closes a radio group added just before it; in channel() and reverb() nothing
  // else ends the channel buttons' group.
  d.DefPushButton("OK", IDOK, x1, y1, 30, 12, WS_GROUP);
  d.PushButton("Cancel", IDCANCEL, x2, y2, 30, 12);
}

Dialog monoLevel() {
  Dialog d(0, 0, 104, 80, kDialog);
  d.Font(8, "System");
  d.RText("Top", IDC_TOP, 18, 4, 22, 8);
  d.RText("Bot", IDC_BOTTOM, 18, 50, 22, 8);
  slider(d, IDC_SLIDER, 42, 5, 15, 51);
  d.EditText(IDC_LEVEL, 63, 23, 23, 14, ES_AUTOHSCROLL);
  okCancel(d, 19, 63, 54, 63);
  // The buttons start at y = 80, exactly the dialog's height, and are hidden. To offer them,
  // dialog code must both enlarge the dialog and show them; their ids exist either way.
  channels(d, 4, 80, 60, false);
  return d;
}

Dialog stereoLevel() {
  Dialog d(0, 0, 124, 86, kDialog);
  d.Font(8, "System");
  // STEREOLEVELDLGPROC hands these two ids to ShowRange with the minimum and maximum, so the texts
  // here are placeholders.
  d.RText("Top", IDC_TOP, 3, 6, 22, 8);
  d.RText("Bot", IDC_BOTTOM, 3, 50, 22, 8);
  // With SLDS_STEREO one slider carries both levels: the dialog sets the left with SLDM_SETPOS and
  // the right with SLDM_SETPOS2.
  slider(d, IDC_SLIDER, 27, 7, 30, 50, SLDS_STEREO);
  d.LText("L", -1, 75, 11, 8, 8);
  d.LText("R", -1, 98, 11, 8, 8);
  d.EditText(IDC_LEVELLEFT, 64, 21, 23, 12, ES_AUTOHSCROLL);
  d.EditText(IDC_LEVELRIGHT, 88, 21, 23, 12, ES_AUTOHSCROLL);
  d.AutoCheckBox("&Lock Sliders", IDC_LOCK, 65, 42, 53, 12);
  okCancel(d, 36, 68, 71, 68);
  return d;
}

Dialog channel() {
  Dialog d(0, 0, 80, 62, kDialog);
  d.Caption("Clear").Font(8, "System");
  // Spaced 12 units apart as in channels(), but written out with widths of 63, 63 and 62, so a
  // change to that helper does not reach these buttons.
  d.Control("BUTTON", "&Left Channel", IDC_LEFT, 8, 2, 63, 12, WS_VISIBLE | kRadio | WS_GROUP | WS_TABSTOP);
  d.Control("BUTTON", "&Right Channel", IDC_RIGHT, 8, 14, 63, 12, WS_VISIBLE | kRadio);
  d.Control("BUTTON", "&Both Channels", IDC_BOTH, 8, 26, 62, 12, WS_VISIBLE | kRadio);
  okCancel(d, 7, 45, 42, 45);
  return d;
}

Dialog duration() {
  Dialog d(0, 0, 118, 56, kDialog);
  d.Caption("Insert Silence").Font(8, "Arial");
  d.LText("Duration (in milliseconds):", IDC_DURATIONTEXT, 6, 5, 106, 8);
  d.EditText(IDC_DURATION, 6, 15, 106, 14, ES_AUTOHSCROLL);
  okCancel(d, 26, 38, 61, 38);
  return d;
}

Dialog monoFade() {
  Dialog d(0, 0, 152, 90, kDialog);
  d.GroupBox("Initial Gain Factor", IDC_CAPTION, 3, 2, 72, 85);
  slider(d, IDC_SLIDER, 38, 16, 15, 50);
  d.EditText(IDC_LEVEL, 30, 69, 24, 14, ES_AUTOHSCROLL);
  d.GroupBox("Fade Type", -1, 79, 2, 68, 60, WS_GROUP);
  fadeTypes(d, 86, 16);
  okCancel(d, 82, 71, 115, 71);
  d.RText("Top", IDC_TOP, 14, 15, 22, 8);
  d.RText("Bot", IDC_BOTTOM, 14, 59, 22, 8);
  // Hidden below the 90-unit dialog: the frame covers y = 90 to 147 and its buttons 102 to 138, so
  // the dialog must grow by at least 57 units to show them all.
  d.Control("BUTTON", "Channels", IDC_CHANNELS, 79, 90, 68, 57, BS_GROUPBOX | WS_GROUP);
  channels(d, 85, 102, 60, false);
  return d;
}

Dialog stereoFade() {
  Dialog d(0, 0, 204, 86, kDialog);
  d.CText("Initial Gain:", IDC_CAPTION, 13, 4, 40, 8);
  slider(d, IDC_SLIDER, 27, 15, 15, 50);
  d.EditText(IDC_LEVEL, 19, 68, 24, 14, ES_AUTOHSCROLL);
  d.GroupBox("Fade Type", -1, 59, 2, 68, 57, WS_GROUP);
  fadeTypes(d, 66, 16);
  d.GroupBox("Channels", IDC_CHANNELS, 131, 2, 68, 57, WS_GROUP);
  channels(d, 136, 16, 60);
  okCancel(d, 96, 68, 132, 68);
  d.RText("Top", IDC_TOP, 3, 14, 22, 8);
  d.RText("Bot", IDC_BOTTOM, 3, 58, 22, 8);
  return d;
}

Dialog crossfade() {
  Dialog d(0, 0, 80, 80, kDialog);
  d.GroupBox("Fade Type", -1, 6, 2, 68, 57);
  fadeTypes(d, 13, 16);
  okCancel(d, 7, 64, 43, 64);
  // From here on everything is hidden at or below the dialog's height of 80, down to y = 200,
  // where the slider ends. These controls give the template the same level, slider and channel ids
  // as the two fade dialogs, so code that addresses them finds a window here too.
  d.Control("BUTTON", "Channels", IDC_CHANNELS, 6, 80, 68, 57, BS_GROUPBOX | WS_GROUP);
  channels(d, 12, 92, 60, false);
  d.Control("STATIC", "Initial Gain:", IDC_CAPTION, 6, 140, 40, 8, SS_CENTER | WS_GROUP);
  slider(d, IDC_SLIDER, 6, 150, 15, 50, 0, false);
  d.Control("EDIT", "", IDC_LEVEL, 24, 150, 24, 14, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
  return d;
}

Dialog monoLevelChannels() {
  Dialog d(0, 0, 146, 92, kDialog);
  slider(d, IDC_SLIDER, 30, 15, 15, 51);
  d.EditText(IDC_LEVEL, 23, 70, 23, 14, ES_AUTOHSCROLL);
  d.GroupBox("Channels", IDC_CHANNELS, 67, 2, 74, 62, WS_GROUP);
  d.Control("BUTTON", "&Left Channel", IDC_LEFT, 72, 19, 63, 12, WS_VISIBLE | kRadio | WS_GROUP | WS_TABSTOP);
  d.Control("BUTTON", "&Right Channel", IDC_RIGHT, 72, 31, 63, 12, WS_VISIBLE | kRadio);
  d.Control("BUTTON", "&Both Channels", IDC_BOTH, 72, 43, 63, 12, WS_VISIBLE | kRadio);
  okCancel(d, 71, 71, 106, 71);
  d.RText("Top", IDC_TOP, 6, 14, 22, 8);
  d.RText("Bot", IDC_BOTTOM, 6, 59, 22, 8);
  d.GroupBox("Factor", IDC_CAPTION, 4, 2, 57, 86, WS_GROUP);
  return d;
}

Dialog reverb() {
  Dialog d(0, 0, 176, 94, kDialog);
  d.Caption("Reverb");
  d.GroupBox("Canned Settings", -1, 7, 3, 84, 88);
  // REVERBDLGPROC walks the ids from IDC_CANYON to IDC_CUSTOM and uses id - IDC_CANYON as the
  // index into kSettings: IDC_LARGEROOM gives 2, the third setting. The ids must stay consecutive
  // and in the table's order, with IDC_CUSTOM last because it has no table entry.
  d.Control("BUTTON", "&Canyon", IDC_CANYON, 13, 16, 54, 12, WS_VISIBLE | kRadio | WS_GROUP | WS_TABSTOP);
  d.Control("BUTTON", "Concert &Hall", IDC_CONCERTHALL, 13, 30, 54, 12, WS_VISIBLE | kRadio);
  d.Control("BUTTON", "L&arge Room", IDC_LARGEROOM, 13, 44, 54, 12, WS_VISIBLE | kRadio);
  d.Control("BUTTON", "&Small Room", IDC_SMALLROOM, 13, 58, 54, 12, WS_VISIBLE | kRadio);
  d.Control("BUTTON", "&Custom Settings...", IDC_CUSTOM, 13, 72, 76, 12, WS_VISIBLE | kRadio);
  d.GroupBox("Channels", IDC_CHANNELS, 97, 3, 74, 62, WS_GROUP);
  channels(d, 103, 16, 63);
  okCancel(d, 103, 75, 137, 75);
  return d;
}

Dialog aReverb() {
  Dialog d(0, 0, 132, 122, kDialog);
  d.Caption("Advanced Reverb Controls");
  d.GroupBox("Delay (Secs)", -1, 4, 5, 58, 91);
  slider(d, IDC_AREVERBDELAY, 30, 21, 15, 51);
  d.EditText(IDC_AREVERBDELAYEDIT, 25, 75, 23, 14, ES_AUTOHSCROLL);
  d.GroupBox("Mix Factor", -1, 69, 5, 58, 91, WS_GROUP);
  slider(d, IDC_AREVERBMIX, 95, 21, 15, 51);
  d.EditText(IDC_AREVERBMIXEDIT, 91, 75, 23, 14, ES_AUTOHSCROLL);
  okCancel(d, 33, 105, 67, 105);
  // AREVERBDLGPROC pairs IDC_TOP and IDC_BOTTOM with the delay slider, and IDC_TOP2 and
  // IDC_BOTTOM2 with the mix slider; swapped ids would label one slider with the other's range.
  d.RText("Top", IDC_TOP, 6, 21, 22, 8);
  d.RText("Bot", IDC_BOTTOM, 6, 64, 22, 8);
  d.RText("Top", IDC_TOP2, 71, 21, 22, 8);
  d.RText("Bot", IDC_BOTTOM2, 71, 64, 22, 8);
  return d;
}

Dialog uReverb() {
  Dialog d(0, 0, 222, 178, kDialog);
  d.Caption("Expert Reverb Controls");
  d.GroupBox("Input Gain On Taps", -1, 7, 3, 101, 101);
  d.GroupBox("Output Gain On Taps", -1, 115, 3, 101, 101);
  // Control ids are a base plus the tap number, so each of the five id runs in this dialog must be
  // three consecutive values. Columns are 24 units apart: for tap 2 the input slider is at x = 74
  // and the output slider at x = 182.
  for (int i = 0; i < 3; ++i) {
    const char* digit[] = {"0", "1", "2"};
    d.CText(digit[i], -1, 26 + 24 * i, 15, 15, 8);
    slider(d, IDC_INGAIN0 + i, 26 + 24 * i, 25, 15, 51);
    d.EditText(IDC_INGAINEDIT0 + i, 22 + 24 * i, 82, 23, 12, ES_AUTOHSCROLL);
    // Adding the output controls in the same pass makes the tab order go tap by tap, input before
    // output, instead of through all the inputs first.
    d.CText(digit[i], -1, 134 + 24 * i, 15, 15, 8);
    slider(d, IDC_OUTGAIN0 + i, 134 + 24 * i, 25, 15, 51);
    d.EditText(IDC_OUTGAINEDIT0 + i, 130 + 24 * i, 82, 23, 12, ES_AUTOHSCROLL);
  }
  d.GroupBox("Tap Location (Secs)", -1, 7, 107, 77, 67, WS_GROUP);
  for (int i = 0; i < 3; ++i) {
    const char* tap[] = {"Tap 0:", "Tap 1:", "Tap 2:"};
    d.LText(tap[i], -1, 13, 123 + 16 * i, 25, 8);
    d.EditText(IDC_TAPEDIT0 + i, 42, 121 + 16 * i, 35, 12, ES_AUTOHSCROLL);
  }
  d.GroupBox("Channels", IDC_CHANNELS, 92, 107, 74, 67, WS_GROUP);
  channels(d, 98, 122, 63);
  okCancel(d, 178, 130, 178, 145);
  return d;
}

Dialog delay() {
  Dialog d(0, 0, 206, 98, kDialog);
  d.Caption("Digital Delay");
  d.GroupBox("Delay (Secs)", -1, 3, 2, 58, 91);
  slider(d, IDC_DELAYSLIDER, 29, 18, 15, 51);
  d.EditText(IDC_DELAYEDIT, 22, 72, 23, 14, ES_AUTOHSCROLL);
  d.GroupBox("Mix Factor", -1, 65, 2, 58, 91, WS_GROUP);
  slider(d, IDC_MIXSLIDER, 92, 18, 15, 51);
  d.EditText(IDC_MIXEDIT, 85, 72, 23, 14, ES_AUTOHSCROLL);
  d.GroupBox("Channels", IDC_CHANNELS, 127, 2, 74, 62, WS_GROUP);
  channels(d, 133, 16, 63);
  okCancel(d, 149, 68, 149, 82);
  d.RText("Top", IDC_TOP, 5, 18, 22, 8);
  d.RText("Bot", IDC_BOTTOM, 5, 61, 22, 8);
  d.RText("Top", IDC_TOP2, 67, 18, 22, 8);
  d.RText("Bot", IDC_BOTTOM2, 67, 61, 22, 8);
  return d;
}

}  // namespace

// Dialogs are opened by these strings, as "REVERB", "AREVERB" and "STEREOLEVEL" are in their
// dialog sources, so an entry renamed here must be renamed where it is opened.
KV_RESOURCES(sndweave) {
  kv::res::AddDialog(b, "MONOLEVEL", monoLevel());
  kv::res::AddDialog(b, "STEREOLEVEL", stereoLevel());
  kv::res::AddDialog(b, "CHANNEL", channel());
  kv::res::AddDialog(b, "DURATION", duration());
  kv::res::AddDialog(b, "MONOFADE", monoFade());
  kv::res::AddDialog(b, "STEREOFADE", stereoFade());
  kv::res::AddDialog(b, "CROSSFADE", crossfade());
  kv::res::AddDialog(b, "MONOLEVELCHANNELS", monoLevelChannels());
  kv::res::AddDialog(b, "REVERB", reverb());
  kv::res::AddDialog(b, "AREVERB", aReverb());
  kv::res::AddDialog(b, "UREVERB", uReverb());
  kv::res::AddDialog(b, "DELAY", delay());
}
