// What the slider's files share.
#pragma once

#include "platform/user/user.h"

namespace glidebar {

HINSTANCE Instance();
void SetInstance(HINSTANCE hinst);

// RegisterClass's answer for the class "KorvelSlider".
ATOM RegisterSliderClass(HINSTANCE hinst);

// WM_PAINT.
void PaintSlider(HWND hwnd);

}  // namespace glidebar
