// A test module that links linkdep.so and has neither start-up nor exit of its own.
#include "platform/kernel/kernel.h"

KVAPI int LinkDepAnswer();
KVAPI int UsesDepAnswer() { return LinkDepAnswer() + 1; }
