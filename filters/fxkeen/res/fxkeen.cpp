#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxkeen) { kv::filters::AddPlugInResources(b, "Sharpen"); }
