// The string table of SEQUENCE.
#include "handlers/sequence/resource.h"
#include "platform/kernel/resbuild.h"

KV_RESOURCES(strings) { b.AddString(IDS_FILETYPE, "Image Sequence Files"); }
