// The "_8BFM" resource of a test plug-in, chosen by FIXTURE_MENU.
#include "filters/framework/PlugInResources.h"

KV_RESOURCES(script) {
  switch (FIXTURE_MENU) {
    case 1:
      kv::filters::AddPlugInResources(b, "Alpha");
      break;
    case 2:
      kv::filters::AddPlugInResources(b, "Beta");
      break;
    case 3:
      kv::filters::AddPlugInResources(b, "Gamma");
      break;
    case 4:
      kv::filters::AddPlugInResources(b, "No Entry");
      break;
    case 5:  // a control character inside the name
      kv::filters::AddPlugInResources(b, "Bad\x01Name");
      break;
    case 6:  // a name that begins with a TAB: empty
      kv::filters::AddPlugInResources(b, "\tHidden");
      break;
    case 7:  // another resource type only
      b.Add("_OTHR", 1, kv::res::Bytes().U16(3).Str("Other").Take());
      break;
    case 8:  // the name ends at a line end
      kv::filters::AddPlugInResources(b, "Line\r\nRest");
      break;
  }
}
