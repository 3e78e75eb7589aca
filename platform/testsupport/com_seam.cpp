/*
 * Passes both calls straight to the component object layer, which holds the registry and the
 * loaded servers.
 */
#include "platform/testsupport/com_seam.h"

#include "platform/com/registry_store.h"
#include "platform/com/server_modules.h"

namespace kv::test {

void ResetRegistry(bool mergeOnFirstUse) { com::RegistryStore::Get().Reset(mergeOnFirstUse); }
size_t LoadedComServers() { return com::LoadedServerCount(); }

}  // namespace kv::test
