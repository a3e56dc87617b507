// The runtime's objects behind the opaque handles of cg_runtime.h, shared by
// the runtime and its GL binding.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "../include/cg_runtime.h"
#include "program.h"

struct CgParameterObject {
  CgProgramObject* pProgram = nullptr;
  cg::Parameter info;
  int iLocation = -1;     // in the GL program; -1 when the driver dropped it
  float values[16] = {};  // the value, row-major
  bool bHasValue = false;
  unsigned int uTexture = 0;
};

struct CgProgramObject {
  CgContextObject* pContext = nullptr;
  CGprofile profile = CG_PROFILE_UNKNOWN;
  std::string sFile;
  cg::CompiledProgram compiled;
  std::vector<std::unique_ptr<CgParameterObject>> params;
  std::unordered_map<std::string, CgParameterObject*> byName;
  unsigned int uGlProgram = 0;
  bool bLoaded = false;
};

struct CgContextObject {
  std::vector<std::unique_ptr<CgProgramObject>> programs;
  std::string sListing;
  bool bHasListing = false;
};

namespace cg {

// Sets the pending error and runs the registered callback.
void RaiseError(CGerror error);
void SetListing(CgContextObject* pContext, const std::string& sListing);

// Takes the program out of the pipeline and deletes its GL program.
void ReleaseProgram(CgProgramObject& program);

// Whether a handle names a live object of the runtime.
bool IsContext(const CgContextObject* p);
bool IsProgram(const CgProgramObject* p);
bool IsParameter(const CgParameterObject* p);

}  // namespace cg
