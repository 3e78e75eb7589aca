// Internal hooks of the drawing area that the test-support library sets; the suite never
// includes this.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/screen/draw_log.h"

namespace kv::gdi::hooks {

// Records the text and blit calls of one DC into `log` (null stops). FALSE for a bad handle.
BOOL SetDrawLog(HDC hdc, screen::DrawLog* log);
// Records the text and blit calls of every DC into `log` (null stops).
void SetGlobalDrawLog(screen::DrawLog* log);

// The number of live GDI objects of every kind, DCs included (leak checks in tests).
size_t LiveObjectCount();

}  // namespace kv::gdi::hooks
