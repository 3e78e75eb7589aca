/*
 * Supplies the negative library's plug-in resources and its About box texts.
 */
#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxinv) {
  kv::filters::AddPlugInResources(b, "Negative");
  kv::filters::AddAboutBox(b, "About Negative", "Negative- Version 1.0");
}
