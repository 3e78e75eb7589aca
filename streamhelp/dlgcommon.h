// What the parameter dialogs share: the slider library loaded around a dialog, the guard that
// keeps a dialog's own updates from notifying it, the common messages, and the controls of a
// level (slider, edit, range labels) and of a channel choice.
#pragma once

#include <cstdint>

#include "platform/kernel/windef.h"
#include "platform/user/dialog.h"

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

// WM_INITDIALOG's common part: the dialog centred over `owner` and, with a title, captioned.
void StartDialog(HWND dlg, HWND owner, LPCSTR title);
// WM_CLOSE: a Cancel posted to the dialog itself.
void CloseAsCancel(HWND dlg);
// The notification code of a WM_COMMAND.
inline WORD CommandCode(LPARAM lParam) { return HIWORD(lParam); }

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

// The channel radio buttons 1001..1003: "&Both Channels" checked, or the group disabled.
void CheckBothChannels(HWND dlg);
void DisableChannels(HWND dlg);
// The choice: "&Left Channel" (1, 0), "&Right Channel" (0, 1), otherwise (1, 1).
void ReadChannels(HWND dlg, int16_t* left, int16_t* right);

}  // namespace kv::sndweave
