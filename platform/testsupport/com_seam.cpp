#include "platform/testsupport/com_seam.h"

#include "platform/com/hooks.h"
#include "platform/com/registry_store.h"
#include "platform/com/server_modules.h"

namespace kv::test {

void ResetRegistry(bool mergeOnFirstUse) { com::RegistryStore::Get().Reset(mergeOnFirstUse); }
void SetComProgramDirectory(const std::string& dir) { hooks::Com().programDirectory = dir; }
size_t LoadedComServers() { return com::LoadedServerCount(); }

}  // namespace kv::test
