// The Cg programs of the shader kinds, in the order of EShader: the file
// (relative to the folder the demo runs in), the entry function (null: the
// default, "main") and the profile the shader manager compiles it for.
#pragma once

enum ShaderProfile { SHADER_ARBVP1, SHADER_ARBFP1, SHADER_LATEST_FRAGMENT };

struct ShaderFile {
  const char* szFile;
  const char* szEntry;
  ShaderProfile eProfile;
};

inline constexpr ShaderFile kShaderFiles[] = {
    {"data/cg/vp_charcoal.cg", "vp_varying", SHADER_ARBVP1},
    {"data/cg/fp_charcoal.cg", "fp_texture", SHADER_ARBFP1},
    {"data/cg/vp_skybox.cg", "vp_skybox", SHADER_ARBVP1},
    {"data/cg/fp_skybox.cg", "fp_skybox", SHADER_ARBFP1},
    {"data/cg/vp_brdf.cg", "vp_brdf", SHADER_ARBVP1},
    {"data/cg/fp_brdf.cg", "fp_brdf", SHADER_ARBFP1},
    {"data/cg/vp_mirror.cg", "vp_mirror", SHADER_ARBVP1},
    {"data/cg/fp_mirror.cg", "fp_mirror", SHADER_ARBFP1},
    {"data/cg/vp_parallax.cg", nullptr, SHADER_ARBVP1},
    {"data/cg/fp_parallax_bump.cg", nullptr, SHADER_LATEST_FRAGMENT},
    {"data/cg/vp_shadow.cg", "vp_shadow", SHADER_ARBVP1},
    {"data/cg/fp_shadow.cg", "fp_shadow", SHADER_ARBFP1},
};
