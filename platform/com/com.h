// The component object layer: one header for the suite to include.
#pragma once

#include "platform/com/compobj.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/registry.h"
#include "platform/com/unknwn.h"
