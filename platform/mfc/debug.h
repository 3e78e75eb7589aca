// Checks of the class library: ASSERT and VERIFY, and the stop for misuse that cannot go on.
#pragma once

#include "platform/kernel/windef.h"

#define AFX_CLASS __attribute__((visibility("default")))

// Reports a broken precondition (an index outside a collection, an empty list's head) and stops
// the program, as the class library's checked build does.
[[noreturn]] AFX_CLASS void AfxFatal(LPCSTR what, LPCSTR file, int line);

#define AFX_FATAL(what) AfxFatal((what), __FILE__, __LINE__)

#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#else
#define ASSERT(f) ((f) ? (void)0 : AfxFatal("assertion failed: " #f, __FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#endif
