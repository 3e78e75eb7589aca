// Resources of the test module.
#include "platform/kernel/resbuild.h"

// Ids 15 and 16 lie on either side of a string block boundary, and 65535 is the highest 16-bit id.
KV_RESOURCES(strings) {
  b.AddStrings({{1, "One"}, {15, "Fifteen"}, {16, "Sixteen"}, {61245, "Frames"}, {65535, "Last"}});
  b.AddString(100, "Adobe Film Strip: %s");
}

KV_RESOURCES(data) {
  b.AddRcData(7, kv::res::Bytes().U16(0x1234).U32(0xDEADBEEF).Take());
  b.Add("_8BFM", 1, kv::res::Bytes().U16(0).Str("Tint...").Take());
  b.Add("_8bfm", "NAMED", kv::res::Bytes().Raw("named").Take());  // same type, another name
  // A name of '#' and digits means the number, so id 300 finds this too.
  b.Add(RT_RCDATA, "#300", kv::res::Bytes().Raw("three hundred").Take());
  b.Add(RT_RCDATA, 8, {});  // empty
  b.AddBitmapFile(1, KV_TEST_BMP);
}
