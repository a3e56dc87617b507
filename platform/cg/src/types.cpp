#include "ast.h"

namespace cg {

bool Type::HoldsSampler() const {
  if (IsArray()) return pElement->HoldsSampler();
  if (IsSampler()) return true;
  if (IsStruct()) {
    for (const StructField& f : pStruct->fields)
      if (f.type.HoldsSampler()) return true;
  }
  return false;
}

bool Type::operator==(const Type& o) const {
  if (iArraySize != o.iArraySize) return false;
  if (IsArray()) return *pElement == *o.pElement;
  if (base != o.base) return false;
  if (base == BaseType::STRUCT) return pStruct == o.pStruct;
  return iRows == o.iRows && iCols == o.iCols;
}

std::string TypeName(const Type& t) {
  if (t.IsArray()) return TypeName(*t.pElement) + "[" + std::to_string(t.iArraySize) + "]";
  switch (t.base) {
    case BaseType::ERROR: return "<error>";
    case BaseType::VOID: return "void";
    case BaseType::SAMPLER1D: return "sampler1D";
    case BaseType::SAMPLER2D: return "sampler2D";
    case BaseType::SAMPLER3D: return "sampler3D";
    case BaseType::SAMPLERCUBE: return "samplerCUBE";
    case BaseType::SAMPLERRECT: return "samplerRECT";
    case BaseType::SAMPLER: return "sampler";
    case BaseType::STRUCT: return t.pStruct ? t.pStruct->sName : "struct";
    default: break;
  }
  std::string s = t.base == BaseType::BOOL ? "bool" : t.base == BaseType::INT ? "int" : "float";
  if (t.iRows > 0) return s + std::to_string(t.iRows) + "x" + std::to_string(t.iCols);
  if (t.iCols > 1) return s + std::to_string(t.iCols);
  return s;
}

}  // namespace cg
