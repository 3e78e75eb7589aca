// CString::LoadString: strings of the current module's string table.
#include <optional>
#include <string>

#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "platform/mfc/str.h"
#include "platform/mfc/winapp.h"

BOOL CString::LoadString(UINT nID) {
  kv::ModuleState* state = kv::ModuleStateOf(AfxGetResourceHandle());
  std::optional<std::string> s = state && state->resources ? state->resources->String(nID) : std::nullopt;
  *this = s ? s->c_str() : "";
  // A string that exists but is empty also gives FALSE; by now the object already holds the text
  // or "".
  return s && !s->empty();
}
