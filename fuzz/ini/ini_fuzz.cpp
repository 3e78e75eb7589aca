// The INI parser behind the profile functions: any bytes parse, give back what they were, and
// survive every lookup and edit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kernel/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  kv::ini::Document doc = kv::ini::Document::Parse(text);
  if (doc.Serialize() != text) abort();
  for (const std::string& section : doc.Sections()) {
    for (const std::string& key : doc.Keys(section)) {
      if (!doc.Get(section, key)) abort();  // a listed key has a value
    }
  }
  std::vector<std::string> sections = doc.Sections();
  std::string first = sections.empty() ? "New" : sections.front();
  doc.Set(first, "FuzzKey", "value");
  if (doc.Get(first, "fuzzkey") != "value") abort();
  doc.DeleteKey(first, "FUZZKEY");
  if (doc.Get(first, "FuzzKey")) abort();
  doc.Set("Other Section", "k", "v");
  doc.DeleteSection(first);
  if (!doc.Keys(first).empty()) abort();
  kv::ini::Document again = kv::ini::Document::Parse(doc.Serialize());
  if (again.Serialize() != doc.Serialize()) abort();
  return 0;
}
