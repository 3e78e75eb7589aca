/*
 * Runs image filter plug-ins on one DIB for a host window. A scan fills the plug-in list, the list
 * index becomes a menu id, and a chosen id leads back to a file that Run loads, applies to the
 * image and unloads again. Run also decides whether the settings kept from the previous run may be
 * handed to this one. Because a run can dispatch messages, the entry points can be called again in
 * the middle of it; two counters, one in the tool and one shared by all tools, refuse or defer
 * what would disturb the run.
 */
#include "filterhost/CMPITool.h"

#include <sys/stat.h>

#include <cstring>

#include "filterhost/BandTransfer.h"
#include "filterhost/DibHelpers.h"
#include "filterhost/FotoHandle.h"
#include "filterhost/ZunotMessage.h"
#include "filterhost/ZunotState.h"
#include "filterhost/zunot.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/user/menu.h"

IMPLEMENT_DYNAMIC(CMPITool, CObject)

namespace {

constexpr const char* kDefaultPattern = "*.EFF";
constexpr const char* kDefaultType = "_8BFM";
constexpr UINT kFirstRunnableId = ID_PLUGIN_FIRST - 1;  // ids above this one
constexpr int kRunnablePlugIns = ID_PLUGIN_LIMIT - ID_PLUGIN_FIRST;

bool runnableId(UINT id) { return id > kFirstRunnableId && id < ID_PLUGIN_LIMIT; }

// Two paths name the same file when they lead to the same device and inode.
bool sameFile(const std::string& a, const std::string& b) {
  // If either file cannot be examined, the two path strings are compared instead.
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a == b;
}

// The folder of ZUNOT's own file.
std::string ownFolder() {
  // An empty result means the folder is unknown, and ScanPlugIn then fails instead of scanning
  // some other place.
  char path[_MAX_PATH];
  if (!GetModuleFileName(KV_THIS_MODULE()->instance, path, sizeof path)) return {};
  std::string folder = path;
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// Counts a call of the tool and of ZUNOT while it lives.
class CallScope {
 public:
  // The tool's own count holds back its deletion and the loading or freeing of its plug-in; the
  // shared depth makes every tool refuse a new run or About call.
  explicit CallScope(int& busy) : m_busy(busy) {
    ++m_busy;
    ++Zunot().callDepth;
  }
  ~CallScope() {
    --Zunot().callDepth;
    --m_busy;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  int& m_busy;
};

}  // namespace

CMPITool::CMPITool(HWND hwnd) : m_hwndHost(hwnd) {}

CMPITool::~CMPITool() {
  FreeFotoHandle(reinterpret_cast<FOTOHANDLE>(m_savedData));
  FreeFotoHandle(m_savedParameters);
  m_savedData = 0;
  m_savedParameters = nullptr;
  // Progress of later runs must not go to a window that this tool no longer vouches for.
  if (Zunot().progressWindow == m_hwndHost) Zunot().progressWindow = nullptr;
}

BOOL CMPITool::Create() {
  if (!m_scanner.Create(m_hwndHost)) return FALSE;
  m_filterMan.SetHostWindow(m_hwndHost);
  return TRUE;
}

bool CMPITool::CallInProgress() { return Zunot().callDepth > 0; }

// The tool must have been made with new. During a run it just raises the abort flag and marks
// itself; DeleteIfPending has to be called after the run has returned to finish the job.
void CMPITool::Delete() {
  if (m_nBusy > 0) {
    Zunot().abortFlag = 1;
    m_bDeletePending = true;
    return;
  }
  delete this;
}

// After true the object is gone, so the caller must not touch it again.
bool CMPITool::DeleteIfPending() {
  if (!m_bDeletePending || m_nBusy > 0) return false;
  delete this;
  return true;
}

BOOL CMPITool::SetImage(HGLOBAL hDib) {
  void* dib = hDib ? GlobalLock(hDib) : nullptr;
  if (!dib) {
    ZunotMessageBox(IDS_BADIMAGEPOINTER);
    return FALSE;
  }
  BandImage image;
  const bool usable = DescribeBandImage(dib, GlobalSize(hDib), &image);
  GlobalUnlock(hDib);
  if (!usable) {
    ZunotMessageBox(IDS_WRONGIMAGEFORMAT);
    return FALSE;
  }
  // Just the handle is kept, not a copy of the image, so the block must stay valid until the runs
  // that use it are over. A rejected image leaves the earlier one in place.
  m_hImage = hDib;
  return TRUE;
}

BOOL CMPITool::GetPlugInName(LPCSTR file, LPCSTR resType, LPSTR buffer) {
  if (!file || !buffer) return FALSE;
  return m_scanner.ReadName(file, resType ? resType : kDefaultType, buffer);
}

void CMPITool::NewBrowse() { m_scanner.RemoveAll(); }

BOOL CMPITool::ScanPlugIn(LPCSTR folder, LPCSTR pattern, LPCSTR resType) {
  const std::string dir = folder ? std::string(folder) : ownFolder();
  if (dir.empty()) return FALSE;
  return m_scanner.Scan(dir.c_str(), pattern ? pattern : kDefaultPattern, resType ? resType : kDefaultType);
}

BOOL CMPITool::GetPlugInMenuItem(HMENU menu) {
  if (!menu) return FALSE;
  const int count = m_scanner.GetCount();
  // Items only for the plug-ins a menu id can run.
  for (int i = 0; i < count && i < kRunnablePlugIns; ++i) {
    char name[ZUNOT_NAME_SIZE];
    // A plug-in without a name leaves a gap in the ids; the others keep ID_PLUGIN_FIRST plus their
    // list index, which OnPlugIn relies on to find the entry.
    if (!m_scanner.GetName(i, name, sizeof name)) continue;
    AppendMenu(menu, MF_STRING, ID_PLUGIN_FIRST + i, name);
  }
  return count > 0;
}

BOOL CMPITool::GetPlugInModuleByMenuId(UINT id, LPSTR buffer) {
  if (!runnableId(id) || !buffer) return FALSE;
  // The buffer must have room for _MAX_PATH bytes.
  return m_scanner.GetPath(static_cast<int>(id - ID_PLUGIN_FIRST), buffer, _MAX_PATH);
}

BOOL CMPITool::LoadPlugIn(LPCSTR path) {
  if (m_nBusy > 0) return FALSE;
  if (!m_filterMan.LoadPlugIn(path)) {
    m_strLoadedPath.clear();
    return FALSE;
  }
  m_bLoaded = 1;
  m_strLoadedPath = path;
  return TRUE;
}

void CMPITool::FreePlugIn() {
  if (m_nBusy > 0) return;
  m_filterMan.FreePlugIn();
}

void CMPITool::Abort() { m_filterMan.Abort(); }

int CMPITool::NewPlugIn(LPCSTR path) {
  if (CallInProgress() || !path) return ZUNOT_RUN_FAILED;
  return Run(path);
}

int CMPITool::DoPlugIn(BOOL showDialog) {
  if (CallInProgress()) return ZUNOT_RUN_FAILED;
  m_bShowDialog = showDialog ? 1 : 0;
  return Run(nullptr);
}

int CMPITool::OnPlugIn(UINT id, BOOL showDialog) {
  if (CallInProgress() || !runnableId(id)) return ZUNOT_RUN_FAILED;
  const int index = static_cast<int>(id - ID_PLUGIN_FIRST);
  const CPlugInEntry* entry = m_scanner.GetEntry(index);
  if (!entry) return ZUNOT_RUN_FAILED;
  m_bShowDialog = showDialog ? 1 : 0;
  // m_nLastPlugIn starts at -1, so the first run from the menu counts as a change.
  m_bPlugInChanged = index != m_nLastPlugIn;
  // Copied because messages dispatched during the run may lead to NewBrowse, which empties the
  // list that owns the entry.
  const std::string path = static_cast<LPCSTR>(entry->m_strPath);
  if (path.empty()) return ZUNOT_RUN_FAILED;
  m_nLastPlugIn = static_cast<int16_t>(index);
  return Run(path.c_str());
}

int CMPITool::Run(LPCSTR path) {
  if (!m_hImage) return ZUNOT_RUN_FAILED;
  // The local copy makes each unlock match this lock even if SetImage replaces m_hImage during the
  // run.
  const HGLOBAL image = m_hImage;
  void* dib = GlobalLock(image);
  if (!dib) {
    ZunotMessageBox(IDS_BADIMAGEPOINTER);
    return ZUNOT_RUN_FAILED;
  }

  FILTERJOB job{};
  job.source =
      FILTERIMAGE{static_cast<int16_t>(DibWidth(dib)), static_cast<int16_t>(DibHeight(dib)), 3, dib, GlobalSize(image)};
  // The filter works in place: both descriptions name the same block, so input rows read after an
  // output band was written already hold filtered pixels.
  job.destination = job.source;

  // With a path that file replaces the loaded module; a null path, as DoPlugIn passes, uses the
  // module loaded earlier.
  if (path) {
    m_filterMan.FreePlugIn();
    m_bLoaded = m_filterMan.LoadPlugIn(path) ? 1 : 0;
    m_strLoadedPath = m_bLoaded ? path : "";
  }
  if (!m_bLoaded) {
    GlobalUnlock(image);
    return ZUNOT_RUN_FAILED;
  }

  // Saved settings of another plug-in file never reach this one.
  const bool otherFile = !m_strSavedOwner.empty() && !sameFile(m_strSavedOwner, m_strLoadedPath);
  // The file is compared as well as the menu index, because a new scan can put another file at the
  // same index and runs by path have no index. Both saved values are cleared after freeing, so the
  // run starts without settings.
  if (m_bPlugInChanged || otherFile) {
    FreeFotoHandle(reinterpret_cast<FOTOHANDLE>(m_savedData));
    FreeFotoHandle(m_savedParameters);
    m_savedData = 0;
    m_savedParameters = nullptr;
  }
  m_strSavedOwner = m_strLoadedPath;
  job.parameters = m_savedParameters;

  int result;
  {
    // The inner block ends the scope right after the call, so the counters are back down before
    // the cleanup below. The private data is updated through its address, while the parameters
    // come back in the job.
    CallScope scope(m_nBusy);
    result = m_filterMan.RunFilter(&job, &m_savedData, m_bShowDialog);
  }
  // The handle the run gave back is the tool's from now on; one it replaced is freed.
  if (job.parameters != m_savedParameters) FreeFotoHandle(m_savedParameters);
  m_savedParameters = job.parameters;
  m_filterMan.FreePlugIn();
  GlobalUnlock(image);
  return result;
}

BOOL CMPITool::DoPlugInAbout(LPCSTR path) {
  if (CallInProgress()) return FALSE;
  if (!m_filterMan.LoadPlugIn(path)) {
    m_strLoadedPath.clear();
    return FALSE;
  }
  m_strLoadedPath = path;
  // Declared before the return expression, so the counters stay raised until DoAbout has finished.
  // The module stays loaded afterwards.
  CallScope scope(m_nBusy);
  return m_filterMan.DoAbout() ? TRUE : FALSE;
}
