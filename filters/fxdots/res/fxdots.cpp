#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxdots) { kv::filters::AddPlugInResources(b, "B&&W Dither"); }
