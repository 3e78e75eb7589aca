// The class library's collections: arrays and lists.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/mfc/arrays.h"
#include "platform/mfc/lists.h"
