/*
 * Supplies the memory of Expr nodes and answers questions about a Type: whether it contains a
 * sampler, whether it equals another and how it is written in text. Nodes come from a free list
 * that each thread has for itself, so no lock is needed. The Type functions recurse through array
 * elements, and the sampler search also through struct fields.
 */
#include "ast.h"

#include <new>

// With AddressSanitizer every expression has memory of its own, so that it
// sees a use after the end of one.
#if defined(__SANITIZE_ADDRESS__)
#define CG_EXPR_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The inner #if is needed because a preprocessor without __has_feature could not parse the call in
// the #elif condition.
#define CG_EXPR_POOL 0
#endif
#endif
#ifndef CG_EXPR_POOL
#define CG_EXPR_POOL 1
#endif

namespace cg {

#if CG_EXPR_POOL
namespace {

// Blocks of the size of an Expr, taken from chunks that are never given
// back: the pool is as large as the most expressions alive at once.
class ExprPool {
 public:
  void* Take() {
    if (!m_pFree) Grow();
    Slot* s = m_pFree;
    m_pFree = s->pNext;
    return s;
  }
  // The link to the next free block overwrites the start of the dead Expr. The block given back
  // last is handed out first.
  void Give(void* p) {
    Slot* s = static_cast<Slot*>(p);
    s->pNext = m_pFree;
    m_pFree = s;
  }

 private:
  union Slot {
    Slot* pNext;
    alignas(Expr) unsigned char bytes[sizeof(Expr)];
  };
  static constexpr size_t SLOTS_PER_CHUNK = 256;

  void Grow() {
    Slot* chunk = static_cast<Slot*>(::operator new(sizeof(Slot) * SLOTS_PER_CHUNK));
    // Runs from slot 255 down to 0, so that slot 0 ends up at the head and the chunk is handed out
    // in address order.
    for (size_t i = SLOTS_PER_CHUNK; i-- > 0;) Give(&chunk[i]);
  }

  Slot* m_pFree = nullptr;
};

ExprPool& Pool() {
  static thread_local ExprPool pool;
  return pool;
}

}  // namespace

// A class derived from Expr with another size goes to the global heap. The delete below must make
// the same size test, so that each block returns to where it came from.
void* Expr::operator new(size_t n) { return n == sizeof(Expr) ? Pool().Take() : ::operator new(n); }

void Expr::operator delete(void* p, size_t n) noexcept {
  if (!p) return;
  if (n == sizeof(Expr))
    Pool().Give(p);
  else
    ::operator delete(p);
}
#else
void* Expr::operator new(size_t n) { return ::operator new(n); }
void Expr::operator delete(void* p, size_t) noexcept { ::operator delete(p); }
#endif

bool Type::HoldsSampler() const {
  if (IsArray()) return pElement->HoldsSampler();
  if (IsSampler()) return true;
  if (IsStruct()) {
    for (const StructField& f : pStruct->fields)
      if (f.type.HoldsSampler()) return true;
  }
  return false;
}

// Structs are equal only when they share one definition, not when their fields match. A vector of
// 3 (iRows 0, iCols 3) differs from a 1x3 matrix (iRows 1, iCols 3).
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
  // For a float base, iRows 3 and iCols 4 give "float3x4", iRows 0 and iCols 4 "float4", iRows 0
  // and iCols 1 "float".
  if (t.iRows > 0) return s + std::to_string(t.iRows) + "x" + std::to_string(t.iCols);
  if (t.iCols > 1) return s + std::to_string(t.iCols);
  return s;
}

}  // namespace cg
