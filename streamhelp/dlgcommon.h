// What the parameter dialogs share: the slider library loaded around a dialog, the guard that
// keeps a dialog's own updates from notifying it, the common messages, and the controls of a
// level (slider, edit, range labels) and of a channel choice.
#pragma once

#include <cstdint>

#include "platform/kernel/windef.h"
#include "platform/user/dialog.h"
#include "streamhelp/efferr.h"

namespace kv::sndweave {

// GLIDEBAR, loaded from the program directory for the lifetime of the object, so that the slider
// class is registered while a dialog with sliders is up.
class SliderLibrary {
 public:
  SliderLibrary();
  ~SliderLibrary();
  SliderLibrary(const SliderLibrary&) = delete;
  SliderLibrary& operator=(const SliderLibrary&) = delete;
  bool Loaded() const { return loaded_; }

 private:
  HINSTANCE module_;
  bool loaded_;
};

// Notifications are handled only while the flag is set: a Quiet clears it for the time the
// dialog changes its own controls.
class Quiet {
 public:
  explicit Quiet(bool& notify) : notify_(notify) { notify_ = false; }
  ~Quiet() { notify_ = true; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  bool& notify_;
};

// DialogBoxParam of one of this library's templates; *ok gets the end code, which is returned.
int RunDialog(LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param, int16_t* ok);

// An ASK function whose dialog has sliders: EFFERR_NOSLIDER when GLIDEBAR does not load (then no
// dialog shows and *ok is not written); else the dialog runs, *ok gets its end code and `keep`
// copies the values back when that code is nonzero.
template <class Keep>
LONG AskWithSliders(LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param, int16_t* ok, Keep keep) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  if (RunDialog(templateName, owner, proc, param, ok)) keep();
  return EFFERR_OK;
}

// An ASK function of the reverb and delay dialogs, which change the caller's record in place: the
// record and the owner kept in `held` and `heldOwner` for the dialog procedure while it runs.
template <class Record>
LONG AskOnRecord(LPCSTR templateName, HWND owner, DLGPROC proc, Record* record, int16_t* ok, Record*& held,
                 HWND& heldOwner) {
  held = record;
  heldOwner = owner;
  const LONG result = AskWithSliders(templateName, owner, proc, reinterpret_cast<LPARAM>(record), ok, [] {});
  held = nullptr;
  return result;
}

// WM_INITDIALOG's common part: the dialog centred over `owner` and, with a title, captioned.
void StartDialog(HWND dlg, HWND owner, LPCSTR title);
// What every dialog does alike: WM_CLOSE posts a Cancel to the dialog itself, and Cancel ends it
// with 0. True when the message was one of them.
bool CloseOrCancel(HWND dlg, UINT message, WPARAM wParam);
// The notification code of a WM_COMMAND.
inline WORD CommandCode(LPARAM lParam) { return HIWORD(lParam); }

// A level's edit and slider shown at `value`, the slider's range set.
void InitLevel(HWND dlg, int slider, int edit, double value, double minimum, double maximum);
// The same with the range labels `top` (the maximum) and `bottom` (the minimum).
void InitLabelledLevel(HWND dlg, int slider, int edit, int top, int bottom, double value, double minimum,
                       double maximum);
// A WM_COMMAND of a level's slider or its edit, handled while `notify` is set: the slider's
// position shown in the edit, or the edit's number clamped and the slider moved there. False
// when the command is another control's.
bool LevelCommand(HWND dlg, int id, LPARAM lParam, bool& notify, int slider, int edit, double minimum, double maximum);

// A level's controls: the labels (maximum over minimum), the edit and the slider, from their
// values; the slider's position message (SLDM_SETPOS or SLDM_SETPOS2).
void ShowRange(HWND dlg, int top, int bottom, double minimum, double maximum);
void ShowLevel(HWND dlg, int edit, double value);
void SetSliderRange(HWND dlg, int slider, double minimum, double maximum);
void SetSliderPos(HWND dlg, int slider, UINT message, double value);
// A slider moved: its position (read with SLDM_GETPOS or SLDM_GETPOS2) shown in the edit.
void ShowSliderPos(HWND dlg, int slider, UINT message, int edit);
// An edit changed: its number clamped into the range (the text rewritten when it was outside),
// and the slider moved there.
void FollowEdit(HWND dlg, int edit, int slider, UINT message, double minimum, double maximum);
// The number in an edit, as it stands (at most 80 characters read).
double ReadLevel(HWND dlg, int edit);

// The standard single level: labels 1004/1005, slider 1008, edit 1009.
void InitSingleLevel(HWND dlg, double value, double minimum, double maximum);
// A WM_COMMAND of the single level's slider or edit, handled while `notify` is set; false when
// the command is another control's.
bool SingleLevelCommand(HWND dlg, WPARAM id, LPARAM lParam, bool& notify, double minimum, double maximum);

// The dialogs around one single level ("MONOLEVEL", "MONOLEVELCHANNELS" and the fades): the
// values they work on between the ASK call and its return.
struct SingleLevel {
  double value, minimum, maximum;
  HWND owner;
  bool notify = false;
};
// Their dialog procedure, with the title in WM_INITDIALOG's lParam: the dialog centred and
// captioned, `init` (the dialog's other controls), then the level; OK reads the level, calls
// `store` (the other values) and ends with 1; Cancel and WM_CLOSE as in every dialog.
BOOL SingleLevelProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam, SingleLevel& level, void (*init)(HWND),
                     void (*store)(HWND));

// The channel radio buttons 1001..1003: "&Both Channels" checked, or the group disabled.
void CheckBothChannels(HWND dlg);
void DisableChannels(HWND dlg);
// The choice: "&Left Channel" (1, 0), "&Right Channel" (0, 1), otherwise (1, 1).
void ReadChannels(HWND dlg, int16_t* left, int16_t* right);
// The reverb and delay dialogs, whose record's left flag tells on entry whether the stream is
// stereo: the channels offered ("&Both Channels" checked) or, for mono, disabled; on OK the
// choice, or (1, 1) for mono.
void OfferChannels(HWND dlg, bool stereo);
void TakeOfferedChannels(HWND dlg, int16_t* left, int16_t* right);

}  // namespace kv::sndweave
