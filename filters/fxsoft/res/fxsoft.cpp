#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxsoft) { kv::filters::AddPlugInResources(b, "Average"); }
