// The kernel area of the platform layer: one header for the suite to include.
#pragma once

#include "platform/kernel/clock.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/misc.h"
#include "platform/kernel/mmtypes.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/tempfile.h"
#include "platform/kernel/windef.h"
#if __has_include("platform/kernel/format.h")
#include "platform/kernel/format.h"
#endif
