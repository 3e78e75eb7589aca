// The kernel area of the platform layer: one header for the suite to include.
#pragma once

#include "platform/kernel/dib.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"
