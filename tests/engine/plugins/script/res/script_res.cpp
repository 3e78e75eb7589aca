// The menu name of the engine's test plug-in.
#include "filters/framework/PlugInResources.h"

KV_RESOURCES(enginescript) { kv::filters::AddPlugInResources(b, "Engine Script"); }
