// The Cg preprocessor on any input: no crash, no hang, no sanitizer report.
#include <cstddef>
#include <cstdint>

#include "memory_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryReader reader(data, size);
  cg::FileTable files;
  cg::Diagnostics diags(files);
  std::vector<cg::Token> tokens;
  cg::Preprocess("main.cg", reader, {{"DEFINED", "1"}}, files, diags, tokens);
  diags.Format();
  return 0;
}
