// Video for Windows services of the platform layer: one header for the suite to include.
#pragma once

#include "platform/vfw/drawdib.h"
