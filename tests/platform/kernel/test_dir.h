// A temporary folder for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kvtest {

// Makes a uniquely named folder under the system's temporary directory and builds plain string
// paths inside it. Write and Read move whole files as raw bytes.
class TestDir {
 public:
  TestDir() {
    std::string t = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    // mkdtemp replaces the X characters in t itself, so t then holds the real name; on failure
    // path_ stays empty.
    path_ = mkdtemp(t.data()) ? t : std::string();
  }
  ~TestDir() {
    // With an error code, remove_all reports failure without throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time.
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string p = *this / name;
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string Read(const std::string& name) const { return ReadFile(*this / name); }

  static std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

}  // namespace kvtest
