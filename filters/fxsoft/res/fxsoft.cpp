/*
 * Supplies the averaging library's plug-in resources and its About box texts.
 */
#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxsoft) {
  kv::filters::AddPlugInResources(b, "Average");
  kv::filters::AddAboutBox(b, "About Average", "Average- Version 1.0");
}
