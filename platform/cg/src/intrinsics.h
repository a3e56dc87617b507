// The Cg standard library functions that the compiler knows.
#pragma once

#include <string>

namespace cg {

// clang-format off
#define CG_INTRINSICS(X) \
  X(ABS, "abs") \
  X(ACOS, "acos") \
  X(ALL, "all") \
  X(ANY, "any") \
  X(ASIN, "asin") \
  X(ATAN, "atan") \
  X(ATAN2, "atan2") \
  X(CEIL, "ceil") \
  X(CLAMP, "clamp") \
  X(CLIP, "clip") \
  X(COS, "cos") \
  X(COSH, "cosh") \
  X(CROSS, "cross") \
  X(DDX, "ddx") \
  X(DDY, "ddy") \
  X(DEGREES, "degrees") \
  X(DETERMINANT, "determinant") \
  X(DISTANCE, "distance") \
  X(DOT, "dot") \
  X(EXP, "exp") \
  X(EXP2, "exp2") \
  X(FACEFORWARD, "faceforward") \
  X(FLOOR, "floor") \
  X(FMOD, "fmod") \
  X(FRAC, "frac") \
  X(FREXP, "frexp") \
  X(FWIDTH, "fwidth") \
  X(ISFINITE, "isfinite") \
  X(ISINF, "isinf") \
  X(ISNAN, "isnan") \
  X(LDEXP, "ldexp") \
  X(LENGTH, "length") \
  X(LERP, "lerp") \
  X(LIT, "lit") \
  X(LOG, "log") \
  X(LOG10, "log10") \
  X(LOG2, "log2") \
  X(MAX, "max") \
  X(MIN, "min") \
  X(MODF, "modf") \
  X(MUL, "mul") \
  X(NOISE, "noise") \
  X(NORMALIZE, "normalize") \
  X(POW, "pow") \
  X(RADIANS, "radians") \
  X(REFLECT, "reflect") \
  X(REFRACT, "refract") \
  X(ROUND, "round") \
  X(RSQRT, "rsqrt") \
  X(SATURATE, "saturate") \
  X(SIGN, "sign") \
  X(SIN, "sin") \
  X(SINCOS, "sincos") \
  X(SINH, "sinh") \
  X(SMOOTHSTEP, "smoothstep") \
  X(SQRT, "sqrt") \
  X(STEP, "step") \
  X(TAN, "tan") \
  X(TANH, "tanh") \
  X(TRANSPOSE, "transpose") \
  X(TRUNC, "trunc") \
  X(TEX1D, "tex1D") \
  X(TEX1DPROJ, "tex1Dproj") \
  X(TEX1DBIAS, "tex1Dbias") \
  X(TEX1DLOD, "tex1Dlod") \
  X(TEX2D, "tex2D") \
  X(TEX2DPROJ, "tex2Dproj") \
  X(TEX2DBIAS, "tex2Dbias") \
  X(TEX2DLOD, "tex2Dlod") \
  X(TEX3D, "tex3D") \
  X(TEX3DPROJ, "tex3Dproj") \
  X(TEX3DBIAS, "tex3Dbias") \
  X(TEX3DLOD, "tex3Dlod") \
  X(TEXCUBE, "texCUBE") \
  X(TEXCUBEPROJ, "texCUBEproj") \
  X(TEXCUBEBIAS, "texCUBEbias") \
  X(TEXCUBELOD, "texCUBElod") \
  X(TEXRECT, "texRECT") \
  X(TEXRECTPROJ, "texRECTproj") \
  X(TEX1DFETCH, "tex1Dfetch") \
  X(TEX2DFETCH, "tex2Dfetch") \
  X(TEX3DFETCH, "tex3Dfetch") \
  X(TEXRECTFETCH, "texRECTfetch")
// clang-format on

enum class Intrinsic : int {
#define CG_INTRINSIC_ENUM(id, name) id,
  CG_INTRINSICS(CG_INTRINSIC_ENUM)
#undef CG_INTRINSIC_ENUM
};

// False when the name is no standard library function.
bool FindIntrinsic(const std::string& sName, Intrinsic& id);
const char* IntrinsicName(Intrinsic id);

// The texture lookups: the sampler they take, how the coordinate is used.
// FETCH: a texel by its integer coordinates, and the level in w.
enum class TexForm { PLAIN, PROJ, BIAS, LOD, FETCH };
bool IsTextureLookup(Intrinsic id);
TexForm TextureForm(Intrinsic id);
int TextureDims(Intrinsic id);  // 1, 2, 3; 4 for CUBE, 5 for RECT

}  // namespace cg
