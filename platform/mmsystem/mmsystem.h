// The multimedia area of the platform layer: one header for the suite to include.
#pragma once

#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"
#include "platform/mmsystem/mmio.h"
