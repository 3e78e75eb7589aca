// The string table of REELKIT.
#include "handlers/filmstrip/resource.h"
#include "platform/kernel/resbuild.h"

KV_RESOURCES(strings) {
  b.AddString(IDS_STREAMNAME, "Adobe Film Strip: %s");
  b.AddString(IDS_FILETYPE, "Adobe Film Strip");
}
