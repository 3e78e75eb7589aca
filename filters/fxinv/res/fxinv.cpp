#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxinv) { kv::filters::AddPlugInResources(b, "Negative"); }
