// The Cg runtime: contexts, programs compiled from Cg source files, named
// parameters and errors. Programs are compiled to GLSL 1.20 and run on the
// OpenGL driver through cg_gl.h.
#pragma once

struct CgContextObject;
struct CgProgramObject;
struct CgParameterObject;

typedef CgContextObject* CGcontext;
typedef CgProgramObject* CGprogram;
typedef CgParameterObject* CGparameter;

// Compilation profiles. ARBVP1 and ARBFP1 keep their published numbers; the
// two latest profiles are this runtime's own GLSL targets.
enum CGprofile {
  CG_PROFILE_UNKNOWN = 6145,
  CG_PROFILE_ARBVP1 = 6150,
  CG_PROFILE_ARBFP1 = 7000,
  CG_PROFILE_GLSLV = 7200,  // the latest vertex profile
  CG_PROFILE_GLSLF = 7201,  // the latest fragment profile
};

enum CGenum {
  CG_SOURCE = 4112,  // the program text is Cg source
};

enum CGerror {
  CG_NO_ERROR = 0,
  CG_COMPILER_ERROR = 1,           // preprocessor, syntax or type error; see the listing
  CG_INVALID_PARAMETER_ERROR = 2,  // a null or foreign parameter handle
  CG_INVALID_PROFILE_ERROR = 3,
  CG_FILE_READ_ERROR = 4,  // the source file could not be read
  CG_INVALID_CONTEXT_HANDLE_ERROR = 5,
  CG_INVALID_PROGRAM_HANDLE_ERROR = 6,
  CG_PROGRAM_LOAD_ERROR = 7,  // the driver refused the compiled program; see the listing
  CG_PROGRAM_BIND_ERROR = 8,  // a program bound before it was loaded
  CG_INVALID_ENUMERANT_ERROR = 9,
  CG_INVALID_PARAMETER_TYPE_ERROR = 10,  // a setter that does not fit the parameter's type
};

typedef void (*CGerrorCallbackFunc)(void);

CGcontext cgCreateContext(void);
// Destroys the context with its programs and their parameters; their
// handles are invalid afterwards.
void cgDestroyContext(CGcontext ctx);
// The callback runs inside the failing call, with the error pending.
void cgSetErrorCallback(CGerrorCallbackFunc func);
// Returns the pending error and clears it.
CGerror cgGetError(void);
const char* cgGetErrorString(CGerror error);
// The diagnostics of the context's last compilation or load; null when none.
const char* cgGetLastListing(CGcontext ctx);

// Compiles the entry function (null: "main") of a Cg source file for the
// profile. args: extra compiler arguments, null-terminated, or null.
CGprogram cgCreateProgramFromFile(CGcontext ctx, CGenum program_type, const char* program_file, CGprofile profile,
                                  const char* entry, const char** args);
// A uniform that the source declares (a global or a uniform parameter of the
// entry), whether the compiled code uses it or not; null when there is none.
CGparameter cgGetNamedParameter(CGprogram program, const char* name);
