// AVIBuildFilter: the file types of the registered handlers, as a file-dialog filter.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/avifile/avifile.h"
#include "platform/avifile/handlers.h"

namespace {

// Builds the filter text from the registry on every call, with nothing cached between calls. The
// built-in handlers are ensured first, then the extension keys are enumerated and grouped into one
// record per class id. Records whose flags lack the wanted read or write bit are left out of the
// text. The caller's buffer is touched only once the whole text has been built and measured.
struct HandlerClass {
  std::string clsid;
  std::string description;
  DWORD flags = AVIFILEHANDLER_CANREAD | AVIFILEHANDLER_CANWRITE;
  std::vector<std::string> patterns;
};

// A failed lookup and an empty value both come back as "", so callers need only one test for their
// fallback.
std::string query(const std::string& key) {
  char value[MAX_REGVALUE + 1];
  LONG cb = sizeof value;
  return RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &cb) == ERROR_SUCCESS ? value : "";
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<HandlerClass> handlerClasses() {
  std::vector<HandlerClass> classes;
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CLASSES_ROOT, AVIFILE_EXTENSIONS_KEY, &key) != ERROR_SUCCESS) return classes;
  char ext[MAX_REGKEY_NAME + 1];
  // Any enumeration error ends the loop, not just the end of the keys; classes found so far are
  // kept.
  for (DWORD i = 0; RegEnumKey(key, i, ext, sizeof ext) == ERROR_SUCCESS; ++i) {
    std::string clsid = query(std::string(AVIFILE_EXTENSIONS_KEY "\\") + ext);
    CLSID parsed;
    if (clsid.empty() || clsid[0] != '{' || FAILED(CLSIDFromString(clsid.c_str(), &parsed))) continue;
    // Class ids are matched without regard to case, so two extensions of one handler share an
    // entry: "*.avi;*.wav".
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const HandlerClass& c) { return lower(c.clsid) == lower(clsid); });
    if (it == classes.end()) {
      HandlerClass c;
      c.clsid = clsid;
      c.description = query("CLSID\\" + clsid);
      if (c.description.empty()) c.description = std::string(ext) + " Files";
      std::string flags = query("CLSID\\" + clsid + "\\AVIFile");
      // Base 0 accepts "3" and "0x3" alike; text that is no number gives 0, which hides the class
      // from both filters.
      if (!flags.empty()) c.flags = static_cast<DWORD>(std::strtoul(flags.c_str(), nullptr, 0));
      classes.push_back(c);
      // push_back may move the elements, so the iterator is taken afresh.
      it = classes.end() - 1;
    }
    it->patterns.push_back("*." + lower(ext));
  }
  RegCloseKey(key);
  return classes;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ";") + p;
  return out;
}

}  // namespace

HRESULT AVIBuildFilter(LPSTR lpszFilter, LONG cbFilter, BOOL fSaving) {
  if (!lpszFilter || cbFilter < 2) return AVIERR_BADPARAM;
  kv::avi::EnsureBuiltinHandlers();
  // Pairs of text and pattern, each ended by a zero, the whole list by one more.
  std::string filter;
  auto add = [&](const std::string& text, const std::string& pattern) {
    filter += text;
    filter.push_back('\0');
    filter += pattern;
    filter.push_back('\0');
  };
  std::vector<HandlerClass> classes = handlerClasses();
  const DWORD need = fSaving ? AVIFILEHANDLER_CANWRITE : AVIFILEHANDLER_CANREAD;
  std::vector<std::string> all;
  for (const HandlerClass& c : classes)
    if (c.flags & need) all.insert(all.end(), c.patterns.begin(), c.patterns.end());
  if (!fSaving && !all.empty()) add("All multimedia files", join(all));
  for (const HandlerClass& c : classes)
    if (c.flags & need) add(c.description + " (" + join(c.patterns) + ")", join(c.patterns));
  add("All Files (*.*)", "*.*");
  filter.push_back('\0');
  // The size counts every terminator. With no handlers the text is 15+1+3+1+1 = 21 bytes.
  if (filter.size() > static_cast<size_t>(cbFilter)) {
    // Leaves a valid empty list; the check on entry guarantees these two bytes.
    lpszFilter[0] = lpszFilter[1] = '\0';
    return AVIERR_BUFFERTOOSMALL;
  }
  std::memcpy(lpszFilter, filter.data(), filter.size());
  return AVIERR_OK;
}
