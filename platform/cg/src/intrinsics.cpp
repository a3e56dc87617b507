/*
 * Turns intrinsic names into ids and back, and sorts the texture lookups by form and dimension.
 * The lookup table and the name array both expand from CG_INTRINSICS, so an entry added there
 * reaches both. The range tests rely on the order of that list.
 */
#include "intrinsics.h"

#include <unordered_map>

namespace cg {

namespace {
const std::unordered_map<std::string, Intrinsic>& Table() {
  static const std::unordered_map<std::string, Intrinsic> table = {
#define CG_INTRINSIC_ENTRY(id, name) {name, Intrinsic::id},
      CG_INTRINSICS(CG_INTRINSIC_ENTRY)
#undef CG_INTRINSIC_ENTRY
  };
  return table;
}
}  // namespace

bool FindIntrinsic(const std::string& sName, Intrinsic& id) {
  auto it = Table().find(sName);
  // A miss leaves id as the caller had it.
  if (it == Table().end()) return false;
  id = it->second;
  return true;
}

const char* IntrinsicName(Intrinsic id) {
  static const char* const names[] = {
#define CG_INTRINSIC_NAME(id, name) name,
      CG_INTRINSICS(CG_INTRINSIC_NAME)
#undef CG_INTRINSIC_NAME
  };
  return names[static_cast<int>(id)];
}

// Relies on the texture entries standing together in the list, from TEX1D to TEXRECTFETCH.
bool IsTextureLookup(Intrinsic id) { return id >= Intrinsic::TEX1D && id <= Intrinsic::TEXRECTFETCH; }

TexForm TextureForm(Intrinsic id) {
  switch (id) {
    case Intrinsic::TEX1DPROJ:
    case Intrinsic::TEX2DPROJ:
    case Intrinsic::TEX3DPROJ:
    case Intrinsic::TEXCUBEPROJ:
    case Intrinsic::TEXRECTPROJ: return TexForm::PROJ;
    case Intrinsic::TEX1DBIAS:
    case Intrinsic::TEX2DBIAS:
    case Intrinsic::TEX3DBIAS:
    case Intrinsic::TEXCUBEBIAS: return TexForm::BIAS;
    case Intrinsic::TEX1DLOD:
    case Intrinsic::TEX2DLOD:
    case Intrinsic::TEX3DLOD:
    case Intrinsic::TEXCUBELOD: return TexForm::LOD;
    case Intrinsic::TEX1DFETCH:
    case Intrinsic::TEX2DFETCH:
    case Intrinsic::TEX3DFETCH:
    case Intrinsic::TEXRECTFETCH: return TexForm::FETCH;
    default: return TexForm::PLAIN;
  }
}

// The fetch forms follow TEXRECTPROJ in the list, so the switch must take them before the range
// tests. TEX2DPROJ lies above TEX1DLOD and below TEX2DLOD, which gives 2.
int TextureDims(Intrinsic id) {
  switch (id) {
    case Intrinsic::TEX1DFETCH: return 1;
    case Intrinsic::TEX2DFETCH: return 2;
    case Intrinsic::TEX3DFETCH: return 3;
    case Intrinsic::TEXRECTFETCH: return 5;
    default: break;
  }
  if (id <= Intrinsic::TEX1DLOD) return 1;
  if (id <= Intrinsic::TEX2DLOD) return 2;
  if (id <= Intrinsic::TEX3DLOD) return 3;
  if (id <= Intrinsic::TEXCUBELOD) return 4;
  return 5;
}

}  // namespace cg
