// Resources of the test program itself.
#include "platform/kernel/resbuild.h"

KV_RESOURCES(program) {
  b.AddString(5, "program string");
  b.Add("PROG", 1, kv::res::Bytes().Raw("main").Take());
}
