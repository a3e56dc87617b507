// A folder of its own under the system's temporary folder, for the files a
// test program writes; removed with everything in it when the program ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& sPrefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (sPrefix + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) m_sPath = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!m_sPath.empty()) std::filesystem::remove_all(m_sPath, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the folder could not be made.
  const std::string& Path() const { return m_sPath; }

 private:
  std::string m_sPath;
};
