// Contexts, programs, parameters and errors of the Cg runtime.
#include <cstring>
#include <unordered_set>

#include "compiler.h"
#include "runtime_internal.h"

namespace cg {

namespace {

CGerrorCallbackFunc g_pCallback = nullptr;
// There is one pending error for all contexts, and a new one overwrites an error that was not yet
// read.
CGerror g_pendingError = CG_NO_ERROR;

// Every live object: a handle stays valid until its context is destroyed.
std::unordered_set<const void*>& Contexts() {
  static std::unordered_set<const void*> s;
  return s;
}
std::unordered_set<const void*>& Programs() {
  static std::unordered_set<const void*> s;
  return s;
}
std::unordered_set<const void*>& Parameters() {
  static std::unordered_set<const void*> s;
  return s;
}

bool IsFragmentProfile(CGprofile p) { return p == CG_PROFILE_ARBFP1 || p == CG_PROFILE_GLSLF; }
bool IsVertexProfile(CGprofile p) { return p == CG_PROFILE_ARBVP1 || p == CG_PROFILE_GLSLV; }

}  // namespace

// The error is stored before the callback runs, so that the callback can fetch it with cgGetError.
// Without a callback it waits there for the next cgGetError.
void RaiseError(CGerror error) {
  // An error raised by a runtime call inside the callback stays pending but
  // does not run the callback again.
  static bool bInCallback = false;
  g_pendingError = error;
  if (!g_pCallback || bInCallback) return;
  bInCallback = true;
  g_pCallback();
  bInCallback = false;
}

// An empty listing counts as none: cgGetLastListing then returns null instead of "".
void SetListing(CgContextObject* pContext, const std::string& sListing) {
  pContext->sListing = sListing;
  pContext->bHasListing = !sListing.empty();
}

// These checks only look the address up in a set and do not follow it, so a handle whose context
// was destroyed can be passed here too.
bool IsContext(const CgContextObject* p) { return p && Contexts().count(p); }
bool IsProgram(const CgProgramObject* p) { return p && Programs().count(p); }
bool IsParameter(const CgParameterObject* p) { return p && Parameters().count(p); }

}  // namespace cg

CGcontext cgCreateContext(void) {
  CgContextObject* p = new CgContextObject();
  cg::Contexts().insert(p);
  return p;
}

void cgDestroyContext(CGcontext ctx) {
  if (!cg::IsContext(ctx)) {
    cg::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    return;
  }
  // Each program is released while its object is still whole. It and its parameters must leave the
  // sets before the delete below, or IsProgram and IsParameter would go on accepting pointers to
  // freed memory.
  for (auto& program : ctx->programs) {
    cg::ReleaseProgram(*program);
    for (auto& p : program->params) cg::Parameters().erase(p.get());
    cg::Programs().erase(program.get());
  }
  cg::Contexts().erase(ctx);
  // Frees the programs and, through them, the parameters; both are held by unique_ptr.
  delete ctx;
}

// Null turns the callback off; errors are then only recorded.
void cgSetErrorCallback(CGerrorCallbackFunc func) { cg::g_pCallback = func; }

// Reading clears the error: a second call in a row returns CG_NO_ERROR.
CGerror cgGetError(void) {
  CGerror e = cg::g_pendingError;
  cg::g_pendingError = CG_NO_ERROR;
  return e;
}

const char* cgGetErrorString(CGerror error) {
  switch (error) {
    case CG_NO_ERROR: return "No error.";
    case CG_COMPILER_ERROR: return "The Cg compiler reported an error in the program.";
    case CG_INVALID_PARAMETER_ERROR: return "The parameter handle is invalid.";
    case CG_INVALID_PROFILE_ERROR: return "The profile is not supported.";
    case CG_FILE_READ_ERROR: return "The source file could not be read.";
    case CG_INVALID_CONTEXT_HANDLE_ERROR: return "The context handle is invalid.";
    case CG_INVALID_PROGRAM_HANDLE_ERROR: return "The program handle is invalid.";
    case CG_PROGRAM_LOAD_ERROR: return "The OpenGL driver could not load the program.";
    case CG_PROGRAM_BIND_ERROR: return "The program could not be bound; it is not loaded.";
    case CG_INVALID_ENUMERANT_ERROR: return "An enumerant argument is invalid.";
    case CG_INVALID_PARAMETER_TYPE_ERROR: return "The parameter's type does not fit the call.";
  }
  return "Unknown error.";
}

// The text belongs to the context. The pointer holds until the next SetListing on that context or
// until the context is destroyed.
const char* cgGetLastListing(CGcontext ctx) {
  // No context, no listing; not an error, so that an error callback may ask
  // before its context exists.
  if (!cg::IsContext(ctx)) return nullptr;
  return ctx->bHasListing ? ctx->sListing.c_str() : nullptr;
}

// Checks the arguments, compiles, then builds the parameter objects and registers everything.
// Where a step sets a listing, it does so before RaiseError, so that the callback can already read
// it. The unique_ptr frees the half-built program on a failed compilation, and the context owns it
// only at the end.
CGprogram cgCreateProgramFromFile(CGcontext ctx, CGenum program_type, const char* program_file, CGprofile profile,
                                  const char* entry, const char** args) {
  if (!cg::IsContext(ctx)) {
    cg::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    return nullptr;
  }
  if (program_type != CG_SOURCE) {
    cg::RaiseError(CG_INVALID_ENUMERANT_ERROR);
    return nullptr;
  }
  if (!cg::IsVertexProfile(profile) && !cg::IsFragmentProfile(profile)) {
    cg::SetListing(ctx, std::string(program_file ? program_file : "(null)") + " : error: the profile " +
                            std::to_string(static_cast<int>(profile)) + " is not supported\n");
    cg::RaiseError(CG_INVALID_PROFILE_ERROR);
    return nullptr;
  }
  if (program_file == nullptr) {
    cg::SetListing(ctx, "(null) : error: no source file name\n");
    cg::RaiseError(CG_FILE_READ_ERROR);
    return nullptr;
  }
  cg::CompileRequest request;
  request.sPath = program_file;
  request.sEntry = entry ? entry : "main";
  // The profile check above leaves only vertex and fragment profiles, so whatever is not the one
  // is the other.
  request.stage = cg::IsVertexProfile(profile) ? cg::Stage::VERTEX : cg::Stage::FRAGMENT;
  // args may be null, else it ends with a null pointer. "-DA=1=2" defines A as "1=2" (split at the
  // first '='), "-DA" defines it as "1" and "-DA=" as empty text. A lone "-D" is refused like any
  // unknown argument.
  for (const char** a = args; a && *a; ++a) {
    if (std::strncmp(*a, "-D", 2) == 0 && (*a)[2] != '\0') {
      std::string def = *a + 2;
      size_t eq = def.find('=');
      request.defines.push_back(eq == std::string::npos ? std::make_pair(def, std::string("1"))
                                                        : std::make_pair(def.substr(0, eq), def.substr(eq + 1)));
    } else {
      cg::SetListing(ctx, request.sPath + " : error: unknown compiler argument \"" + *a + "\"\n");
      cg::RaiseError(CG_COMPILER_ERROR);
      return nullptr;
    }
  }
  cg::DiskReader reader;
  auto program = std::make_unique<CgProgramObject>();
  std::string sListing;
  cg::CompileStatus status = cg::Compile(request, reader, program->compiled, sListing);
  // Stored after a success too, so that the text of an earlier compilation does not linger.
  cg::SetListing(ctx, sListing);
  if (status == cg::CompileStatus::FILE_ERROR) {
    cg::RaiseError(CG_FILE_READ_ERROR);
    return nullptr;
  }
  if (status != cg::CompileStatus::OK) {
    cg::RaiseError(CG_COMPILER_ERROR);
    return nullptr;
  }
  program->pContext = ctx;
  program->profile = profile;
  program->sFile = request.sPath;
  // The handles point to objects of their own on the heap, so they stay put while the vectors that
  // own them grow.
  for (const cg::Parameter& info : program->compiled.params) {
    auto p = std::make_unique<CgParameterObject>();
    p->pProgram = program.get();
    p->info = info;
    if (!info.defaults.empty()) {
      // values has room for a 4x4 matrix. Three defaults fill values[0] to values[2] and the rest
      // stay 0; beyond 16 the defaults remain only in info.
      for (size_t i = 0; i < info.defaults.size() && i < 16; ++i) p->values[i] = info.defaults[i];
      p->bHasValue = true;
    }
    cg::Parameters().insert(p.get());
    // emplace keeps the first entry if a name comes twice. The raw pointer is taken before the
    // move below empties p.
    program->byName.emplace(info.sName, p.get());
    program->params.push_back(std::move(p));
  }
  // Taken before the move into the context, which leaves program null.
  CgProgramObject* pResult = program.get();
  cg::Programs().insert(pResult);
  ctx->programs.push_back(std::move(program));
  return pResult;
}

// An unknown or null name gives null without raising an error; only a bad program handle raises
// one.
CGparameter cgGetNamedParameter(CGprogram program, const char* name) {
  if (!cg::IsProgram(program)) {
    cg::RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return nullptr;
  }
  if (name == nullptr) return nullptr;
  auto it = program->byName.find(name);
  return it == program->byName.end() ? nullptr : it->second;
}
