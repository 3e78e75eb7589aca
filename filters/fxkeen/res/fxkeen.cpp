/*
 * Supplies the sharpening library's plug-in resources and its About box texts.
 */
#include "filters/framework/PlugInResources.h"

KV_RESOURCES(fxkeen) {
  kv::filters::AddPlugInResources(b, "Sharpen");
  kv::filters::AddAboutBox(b, "About Sharpen", "Sharpen - Version 1.0");
}
