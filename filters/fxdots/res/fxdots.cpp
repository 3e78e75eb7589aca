/*
 * Supplies the dither library's plug-in resources and its About box texts.
 */
#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxdots) {
  kv::filters::AddPlugInResources(b, "B&&W Dither");
  kv::filters::AddAboutBox(b, "About Halftone", "Dither- Version 1.0");
}
