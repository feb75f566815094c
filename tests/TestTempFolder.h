// A temporary folder of its own for a test. Tests run in parallel, and test
// runs of other build trees may run on the same machine at the same time: a
// fixed name under the system's temporary folder would be shared by them, so
// each folder gets a unique name and is removed with everything in it when the
// test is done.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace kovtest {

class TTempFolder {
 public:
  // Name says what the folder is for; a unique ending is added to it.
  explicit TTempFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("kov_" + name + "_XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = buffer.data();
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder's name with a trailing slash, for joining file names.
  std::string Dir() const { return path_.string() + "/"; }
  // The full name of File inside the folder.
  std::filesystem::path operator/(const std::string& file) const { return path_ / file; }

 private:
  std::filesystem::path path_;
};

}  // namespace kovtest
