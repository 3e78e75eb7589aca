// The tree of keys behind the registry API (internal to the component object layer).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/reg_parser.h"
#include "platform/kernel/windef.h"

namespace kv::com {

struct RegKey {
  std::string name;  // as first written
  std::string value;
  bool hasValue = false;
  std::map<std::string, std::shared_ptr<RegKey>> children;  // by lower-case name
};

class RegistryStore {
 public:
  static RegistryStore& Get();

  std::shared_ptr<RegKey> Root();
  // The key below `from` at `path`; created with its parents when `create`, else null when missing.
  std::shared_ptr<RegKey> Find(const std::shared_ptr<RegKey>& from, const std::vector<std::string>& path, bool create);
  void Apply(const std::vector<RegOp>& ops);
  std::mutex& Mutex() { return mutex_; }

  // First use merges the program directory's files; tests start over with Reset.
  void EnsureLoaded();
  void Reset(bool mergeOnFirstUse);

 private:
  std::mutex mutex_;  // guards the tree; taken by the API around every access
  std::mutex loadMutex_;
  std::shared_ptr<RegKey> root_ = std::make_shared<RegKey>();
  bool loaded_ = false;
};

std::string LowerKey(const std::string& name);
// The merges behind RegMergeFile and RegMergeProgramDirectory, without the first-use merge.
LONG MergeFile(const std::string& path);
LONG MergeDirectory(const std::string& dir);

}  // namespace kv::com
