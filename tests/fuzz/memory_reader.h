// Sources held in memory for the fuzz targets: the input is the main file,
// and its part after the first NUL byte, if any, is the file "inc.cg".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "preprocessor.h"

class MemoryReader : public cg::SourceReader {
 public:
  MemoryReader(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t nul = all.find('\0');
    m_files["main.cg"] = all.substr(0, nul);
    if (nul != std::string::npos) m_files["inc.cg"] = all.substr(nul + 1);
  }
  bool Read(const std::string& sPath, std::string& sText) override {
    auto it = m_files.find(sPath);
    if (it == m_files.end() || it->second.size() > MAX_SOURCE_BYTES) return false;
    sText = it->second;
    return true;
  }

 private:
  std::map<std::string, std::string> m_files;
};
