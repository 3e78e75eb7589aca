// The in-process server modules loaded for CoGetClassObject (internal).
#pragma once

#include <string>

#include "platform/com/unknwn.h"

namespace kv::com {

// Resolves a registered InprocServer32 value to a module file in the program directory: a bare
// name is looked up there (case-insensitively when no exact match exists; "NAME.DLL" and "NAME"
// also as "name.so"); an absolute path must name a file directly in it, after every link. Empty
// when refused or missing.
std::string ResolveServerPath(const std::string& registered);

// Loads (or finds loaded) the module at `path` and asks its DLLGETCLASSOBJECT.
HRESULT GetServerClassObject(const std::string& path, REFCLSID rclsid, REFIID riid, LPVOID* ppv);

void FreeUnusedServers();

// Number of server modules loaded now.
size_t LoadedServerCount();

}  // namespace kv::com
