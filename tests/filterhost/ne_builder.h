// Small 16-bit Windows (NE) executables with a resource table, built in memory for the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::filtertest {

struct NeOptions {
  uint16_t mz = 0x5A4D;
  uint32_t lfanew = 64;
  uint16_t ne = 0x454E;
  uint8_t targetOs = 2;
  uint16_t version = 0x030A;
  uint16_t tableOffset = 64;  // from the Windows header
  uint16_t shift = 4;
  bool numberedTypeFirst = true;  // an icon type before the named one
  bool namedType = true;
  std::string typeName = "_8BFM";
  std::string text = "Negative";  // the resource's text, behind its first word
  uint16_t dataUnitsExtra = 0;    // added to the resource's offset field
  size_t cutAt = 0;               // the file ends here when nonzero
};

inline std::vector<uint8_t> NeImage(const NeOptions& o) {
  std::vector<uint8_t> f(256, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    if (f.size() < at + 2) f.resize(at + 2);
    f[at] = v & 0xFF;
    f[at + 1] = v >> 8;
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  put16(0, o.mz);
  put32(60, o.lfanew);
  const size_t ne = 64;  // the header sits at 64 whatever e_lfanew says
  put16(ne, o.ne);
  put16(ne + 0x24, o.tableOffset);
  f[ne + 0x36] = o.targetOs;
  put16(ne + 0x3E, o.version);

  const size_t table = ne + 64;
  put16(table, o.shift);
  size_t at = table + 2;
  const size_t types = (o.numberedTypeFirst ? 1 : 0) + (o.namedType ? 1 : 0);
  const size_t namesAt = at + types * 20 + 8;
  const size_t dataAt = (namesAt + 1 + o.typeName.size() + 15) & ~size_t{15};
  const uint16_t units = static_cast<uint16_t>((dataAt >> (o.shift > 15 ? 0 : o.shift)) + o.dataUnitsExtra);
  if (o.numberedTypeFirst) {
    put16(at, 0x8003);  // RT_ICON, numbered
    put16(at + 2, 1);
    put16(at + 8, units);
    at += 20;
  }
  if (o.namedType) {
    put16(at, static_cast<uint16_t>(namesAt - table));
    put16(at + 2, 1);
    put16(at + 8, units);
    put16(at + 14, 0x8001);
    at += 20;
  }
  put16(at, 0);  // the end of the type list (8 bytes)
  put32(at + 4, 0);
  f.resize(std::max(f.size(), namesAt + 1 + o.typeName.size()));
  f[namesAt] = static_cast<uint8_t>(o.typeName.size());
  for (size_t i = 0; i < o.typeName.size(); ++i) f[namesAt + 1 + i] = static_cast<uint8_t>(o.typeName[i]);
  put16(dataAt, 3);
  f.resize(dataAt + 2 + o.text.size() + 1, 0);
  for (size_t i = 0; i < o.text.size(); ++i) f[dataAt + 2 + i] = static_cast<uint8_t>(o.text[i]);
  if (o.cutAt) f.resize(o.cutAt);
  return f;
}

}  // namespace kv::filtertest
