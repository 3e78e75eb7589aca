// The class library's core: CObject and run-time classes, CString, exceptions and CFile.
#pragma once

#include "platform/kernel/windef.h"
#include "platform/mfc/debug.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/file.h"
#include "platform/mfc/object.h"
#include "platform/mfc/str.h"
