// The Cg compiler's front end and GLSL emitter on any input, for both
// stages: no crash, no hang, no sanitizer report.
#include <cstddef>
#include <cstdint>

#include "compiler.h"
#include "memory_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryReader reader(data, size);
  for (cg::Stage stage : {cg::Stage::VERTEX, cg::Stage::FRAGMENT}) {
    cg::CompileRequest request;
    request.sPath = "main.cg";
    request.stage = stage;
    cg::CompiledProgram program;
    std::string listing;
    cg::Compile(request, reader, program, listing);
  }
  return 0;
}
