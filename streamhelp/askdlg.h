// SNDWEAVE's parameter dialogs: the modal dialogs in which the effect modules ask for their
// parameters. Each ASK* function takes the owner window and a title, shows the values given and
// their range, and returns the values chosen and how the dialog ended.
//
// Results: 1 (EFFERR_NOSLIDER) when a dialog with sliders could not load the slider library
// GLIDEBAR (nothing is shown, no value touched), else 0. *ok is the dialog's end code: 1 for OK,
// 0 for Cancel, -1 when the dialog could not be created; the values are written back only when it
// is nonzero, and after -1 they are the values given. Flags, channel choices and fade types are
// 16-bit; levels are doubles.
//
// A level v shows on a slider as the position trunc(v x 100) and in an edit as text with two
// decimals; a slider position p shows as the text of p x 0.01 (single precision). Text that is no
// decimal number reads as 0 and is clamped into the range.
#pragma once

#include <cstdint>

#include "platform/kernel/windef.h"
#include "streamhelp/efferr.h"

// The callers' code for a parameter dialog that could not be created (*ok = -1): the effect
// fails with it instead of running with values nobody chose.
#define EFFERR_NODIALOG 19

// Fade types (the radio buttons "Linear", "Concave", "Convex").
#define FADE_LINEAR 0
#define FADE_CONCAVE 1
#define FADE_CONVEX 2

// Control ids the templates share.
#define IDC_CHANNELS 1000  // the "Channels" group box
#define IDC_LEFT 1001      // "&Left Channel"
#define IDC_RIGHT 1002     // "&Right Channel"
#define IDC_BOTH 1003      // "&Both Channels"
#define IDC_TOP 1004       // the label at the top of a slider (its maximum)
#define IDC_BOTTOM 1005    // the label at its bottom (its minimum)
#define IDC_TOP2 1006      // the labels of a second slider
#define IDC_BOTTOM2 1007
#define IDC_SLIDER 1008
#define IDC_LEVEL 1009       // the slider's edit
#define IDC_LEVELLEFT 1010   // "STEREOLEVEL": the left edit
#define IDC_LEVELRIGHT 1011  // the right edit
#define IDC_LOCK 1012        // "&Lock Sliders"
#define IDC_DURATION 1013
#define IDC_DURATIONTEXT 1014
#define IDC_LINEAR 1015
#define IDC_CONCAVE 1016
#define IDC_CONVEX 1017
#define IDC_CAPTION 1018  // a text the caller sets
// "REVERB": the built-in settings and the custom choice.
#define IDC_CANYON 1019
#define IDC_CONCERTHALL 1020
#define IDC_LARGEROOM 1021
#define IDC_SMALLROOM 1022
#define IDC_CUSTOM 1023
// "UREVERB": sliders of the input gains 1024..1026 and output gains 1027..1029; their edits six
// ids higher (1030..1035); the tap times' edits 1036..1038.
#define IDC_INGAIN0 1024
#define IDC_OUTGAIN0 1027
#define IDC_INGAINEDIT0 1030
#define IDC_OUTGAINEDIT0 1033
#define IDC_TAPEDIT0 1036
// "AREVERB": sliders 1039 (delay) and 1040 (mix), their edits two ids higher.
#define IDC_AREVERBDELAY 1039
#define IDC_AREVERBMIX 1040
#define IDC_AREVERBDELAYEDIT 1041
#define IDC_AREVERBMIXEDIT 1042
// "DELAY": slider 1043 (delay) with edit 1044, slider 1045 (mix) with edit 1046.
#define IDC_DELAYSLIDER 1043
#define IDC_DELAYEDIT 1044
#define IDC_MIXSLIDER 1045
#define IDC_MIXEDIT 1046

// The reverb's parameters, changed in place by its dialogs.
struct REVERBPARAMS {
  double dInGain[3];   // input (feedback) gain of taps 0, 1, 2
  double dOutGain[3];  // output gain of taps 0, 1, 2
  double dTapSecs[3];  // delay of taps 0, 1, 2 in seconds
  int16_t fLeft;       // in: nonzero when the stream is stereo (the channels are offered); out: left chosen
  int16_t fRight;      // out: right chosen
};
typedef REVERBPARAMS* LPREVERBPARAMS;

// The digital delay's parameters, changed in place by its dialog.
struct DELAYPARAMS {
  double dDelaySecs;  // at least 0.05
  double dMix;        // the echo level
  int16_t fLeft;      // as in REVERBPARAMS
  int16_t fRight;
};
typedef DELAYPARAMS* LPDELAYPARAMS;

// One level on a slider ("MONOLEVEL").
KVAPI LONG ASKMONOLEVEL(HWND owner, LPCSTR title, double* value, double min, double max, int16_t* ok);
// Two levels on a two-thumb slider that can be locked ("STEREOLEVEL").
KVAPI LONG ASKSTEREOLEVEL(HWND owner, LPCSTR title, double* left, double* right, double min, double max, int16_t* ok);
// A channel choice ("CHANNEL"); starts on "&Both Channels". Never loads GLIDEBAR.
KVAPI LONG ASKCHANNEL(HWND owner, LPCSTR title, int16_t* left, int16_t* right, int16_t* ok);
// A duration in milliseconds, typed ("DURATION"); the edit starts empty. Never loads GLIDEBAR.
KVAPI LONG ASKDURATION(HWND owner, LPCSTR title, LONG* milliseconds, int16_t* ok);
// A gain with a fade type ("MONOFADE"); `label` names the gain. Starts on "Concave".
KVAPI LONG ASKMONOFADE(HWND owner, LPCSTR title, LPCSTR label, double* gain, double min, double max, int16_t* fadeType,
                       int16_t* ok);
// A gain, a fade type and the channels ("STEREOFADE"). Starts on "Concave" and both channels.
KVAPI LONG ASKSTEREOFADE(HWND owner, LPCSTR title, LPCSTR label, int16_t* left, int16_t* right, double* gain,
                         double min, double max, int16_t* fadeType, int16_t* ok);
// A fade type alone ("CROSSFADE").
KVAPI LONG ASKCROSSFADE(HWND owner, LPCSTR title, double min, double max, int16_t* fadeType, int16_t* ok);
// One level and the channels ("MONOLEVELCHANNELS").
KVAPI LONG ASKMONOLEVELCHANNELS(HWND owner, LPCSTR title, double* value, double min, double max, int16_t* left,
                                int16_t* right, int16_t* ok);
// The reverb's built-in settings or the custom dialog behind "&Custom Settings..." ("REVERB",
// "AREVERB"), over the record.
KVAPI LONG ASKREVERBINFO(HWND owner, LPREVERBPARAMS params, int16_t* ok);
// Every reverb value ("UREVERB").
KVAPI LONG ASKUREVERBINFO(HWND owner, LPREVERBPARAMS params, int16_t* ok);
// The delay time and the mix ("DELAY").
KVAPI LONG ASKDELAYINFO(HWND owner, LPDELAYPARAMS params, int16_t* ok);

// Places a dialog over its owner, kept 5 pixels off the screen's far edges.
KVAPI void _CENTERCHILDWINDOW(HWND owner, HWND dialog);

// The dialog procedures.
KVAPI BOOL CALLBACK MONOLEVELDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK STEREOLEVELDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK CHANNELDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK DURATIONDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK FADEDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK MONOLEVELCHANNELSDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK REVERBDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK AREVERBDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK UREVERBDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
KVAPI BOOL CALLBACK DELAYDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
